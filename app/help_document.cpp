// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the help document: a regular file of bounded size, bounded nesting,
// and resources only from beside it.
#include "help_document.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> ReadHelpFile(const QString& path, qint64 maxSize)
{
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening, as opening some devices already does something;
    // and again after, for what was really opened.
    struct stat info {};
    if (native.isEmpty() || stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxSize) {
        // One byte more than allowed tells a file that grew since.
        QByteArray data(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
        qsizetype length = 0;
        while (length < data.size()) {
            const ssize_t got = read(fd, data.data() + length, static_cast<size_t>(data.size() - length));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                length = -1;
            if (got <= 0)
                break;
            length += got;
        }
        if (length >= 0 && length < data.size()) {
            data.truncate(length);
            contents = data;
        }
    }
    close(fd);
    return contents;
}

namespace {

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The end tag of an element that closes the elements opened inside it is
// left out often: a new one of its kind closes the old, up to its container.
struct TImpliedEnd {
    std::initializer_list<std::string_view> Starts;
    std::initializer_list<std::string_view> Ends;
    std::initializer_list<std::string_view> Containers;
};

const TImpliedEnd ImpliedEnds[] = {
    {{"li"}, {"li"}, {"ul", "ol", "menu", "dir", "table"}},
    {{"dt", "dd"}, {"dt", "dd"}, {"dl", "table"}},
    {{"tr"}, {"tr"}, {"table", "thead", "tbody", "tfoot"}},
    {{"td", "th"}, {"td", "th"}, {"tr", "table"}},
    {{"thead", "tbody", "tfoot"}, {"thead", "tbody", "tfoot"}, {"table"}},
    {{"option"}, {"option"}, {"select"}},
    {{"p", "div", "ul", "ol", "dl", "table", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "blockquote", "address",
      "center", "form", "hr"},
     {"p"},
     {"td", "th", "li", "dt", "dd", "div", "blockquote", "table", "center", "form", "body", "html"}},
};

class TNestingCount {
public:
    bool Start(const std::string& name)
    {
        for (const TImpliedEnd& rule : ImpliedEnds) {
            if (!OneOf(name, rule.Starts))
                continue;
            for (auto it = Open.rbegin(); it != Open.rend(); ++it) {
                if (OneOf(*it, rule.Ends)) {
                    PopTo(Open.rend() - it - 1);
                    break;
                }
                if (OneOf(*it, rule.Containers))
                    break;
            }
        }
        Open.push_back(name);
        Tables += name == "table" ? 1 : 0;
        return Open.size() <= MaxHelpNesting && Tables <= MaxHelpTableNesting;
    }

    void End(const std::string& name)
    {
        const auto it = std::find(Open.rbegin(), Open.rend(), name);
        if (it != Open.rend())
            PopTo(Open.rend() - it - 1);
    }

private:
    void PopTo(std::ptrdiff_t index)
    {
        while (static_cast<std::ptrdiff_t>(Open.size()) > index) {
            Tables -= Open.back() == "table" ? 1 : 0;
            Open.pop_back();
        }
    }

    std::vector<std::string> Open;
    int Tables = 0;
};

}  // namespace

bool HelpNestingFits(QByteArrayView html)
{
    const std::string_view text(html.data(), static_cast<std::size_t>(html.size()));
    const auto skipPast = [&](std::size_t from, std::string_view what) {
        const std::size_t at = text.find(what, from);
        return at == std::string_view::npos ? text.size() : at + what.size();
    };
    TNestingCount count;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        if (text.substr(at, 4) == "<!--") {
            at = skipPast(at + 4, "-->");
            continue;
        }
        if (at + 1 < text.size() && (text[at + 1] == '!' || text[at + 1] == '?')) {
            at = skipPast(at + 2, ">");
            continue;
        }
        const bool end = at + 1 < text.size() && text[at + 1] == '/';
        std::size_t pos = at + (end ? 2 : 1);
        std::string name;
        while (pos < text.size() && std::isalnum(static_cast<unsigned char>(text[pos])))
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos++]))));
        if (name.empty()) {
            ++at;  // a lone '<' in the text
            continue;
        }
        // The tag ends at the first '>' outside quotes.
        char quote = 0;
        while (pos < text.size() && (quote || text[pos] != '>')) {
            if (quote && text[pos] == quote)
                quote = 0;
            else if (!quote && (text[pos] == '"' || text[pos] == '\''))
                quote = text[pos];
            ++pos;
        }
        const bool selfClosing = pos < text.size() && text[pos - 1] == '/';
        at = pos;
        if (end) {
            count.End(name);
        } else if (OneOf(name, {"script", "style", "title", "textarea", "xmp"})) {
            // Their text is no markup; a search for the end tag in lower case is
            // enough to stay bounded, as markup inside never counts.
            std::string close = "</" + name;
            std::size_t found = at;
            for (;;) {
                found = text.find("</", found);
                if (found == std::string_view::npos)
                    break;
                std::string candidate(text.substr(found, close.size()));
                std::transform(candidate.begin(), candidate.end(), candidate.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (candidate == close)
                    break;
                found += 2;
            }
            at = found == std::string_view::npos ? text.size() : found;
        } else if (!selfClosing && !OneOf(name, {"area", "base", "basefont", "br", "col", "embed", "frame", "hr",
                                                 "img", "input", "link", "meta", "param", "source", "track", "wbr"})) {
            if (!count.Start(name))
                return false;
        } else if (name == "hr") {
            count.Start(name);  // ends an open paragraph
            count.End(name);
        }
    }
    return true;
}

bool HelpWordsFit(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= MaxHelpWordLength)
            continue;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype last = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            qsizetype end = at;
            while (end > last && text.at(end - 1).isSpace())
                --end;
            if (end - last > MaxHelpWordLength)
                return false;
            last = at;
        }
    }
    return true;
}

THelpDocument::THelpDocument(const QString& folder, QObject* parent) : QTextDocument(parent), Folder(folder) {}

THelpDocument* THelpDocument::Load(const QString& path, QObject* parent)
{
    const std::optional<QByteArray> html = ReadHelpFile(path);
    // Qt's text layout takes time exponential in the nesting of tables and
    // recurses with the nesting, so a deep document is refused before it is parsed.
    if (!html || !HelpNestingFits(*html))
        return nullptr;
    auto* document = new THelpDocument(QFileInfo(path).absolutePath(), parent);
    document->setHtml(QString::fromUtf8(*html));
    if (!HelpWordsFit(*document)) {
        delete document;
        return nullptr;
    }
    return document;
}

std::optional<QString> THelpDocument::FileInFolder(const QUrl& name) const
{
    if (!(name.scheme().isEmpty() || name.isLocalFile()) || !name.host().isEmpty())
        return std::nullopt;
    const QString path = name.isLocalFile() ? name.toLocalFile() : name.path();
    if (path.isEmpty())
        return std::nullopt;
    const QString file = QDir(Folder).absoluteFilePath(path);
    // The real places, so that neither ".." nor a link leads out.
    const QString folder = QFileInfo(Folder).canonicalFilePath();
    const QString real = QFileInfo(file).canonicalFilePath();
    if (folder.isEmpty() || real.isEmpty() || !real.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    return real;
}

namespace {

// A 1x1 transparent PNG, for an image that cannot be had.
const QByteArray& NoImage()
{
    static const QByteArray png = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

}  // namespace

QVariant THelpDocument::loadResource(int type, const QUrl& name)
{
    const std::optional<QString> file = FileInFolder(name);
    const std::optional<QByteArray> data = file ? ReadHelpFile(*file) : std::nullopt;
    QVariant value;
    if (type == QTextDocument::ImageResource) {
        // An image must come back as one that decodes: for anything else Qt's
        // text layout reads a file of that name itself, from anywhere.
        value = data && !QImage::fromData(*data).isNull() ? *data : NoImage();
    } else if (type == QTextDocument::StyleSheetResource) {
        value = data ? QString::fromUtf8(*data) : QString();
    } else {
        return {};
    }
    // Kept, so that each image is read once and not at every paint.
    addResource(type, name, value);
    return value;
}
