// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the help document: a regular file of bounded size, read by a strict
// parser of the help's own few forms and written again for Qt, and the tree
// Qt builds from that checked before it is laid out.
#include "help_document.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives the whole file or nothing: a failed open, a file that is not regular, one over maxSize and
// a broken read all end in nullopt.
std::optional<QByteArray> ReadHelpFile(const QString& path, qint64 maxSize)
{
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening, as opening some devices already does something;
    // and again after, for what was really opened.
    struct stat info {};
    if (native.isEmpty() || stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place since stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    // The size is checked before the buffer is made, so at most maxSize + 1 bytes are ever
    // allocated.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxSize) {
        // One byte more than allowed tells a file that grew since.
        QByteArray data(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
        qsizetype length = 0;
        while (length < data.size()) {
            const ssize_t got = read(fd, data.data() + length, static_cast<size_t>(data.size() - length));
            if (got < 0 && errno == EINTR)
                continue;
            // The -1 marks a failed read, so that the part already read is not taken for the whole
            // file.
            if (got < 0)
                length = -1;
            if (got <= 0)
                break;
            length += got;
        }
        // For a file of 100 bytes the buffer has 101. Stopping at 100 means the end was reached;
        // filling all 101 means the file grew, and it is refused. A file that shrank passes at its
        // new length.
        if (length >= 0 && length < data.size()) {
            data.truncate(length);
            contents = data;
        }
    }
    close(fd);
    return contents;
}

namespace {

QLatin1StringView Latin(std::string_view text)
{
    return QLatin1StringView(text.data(), static_cast<qsizetype>(text.size()));
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A no-break space is not in the list, so it counts as text and is refused where an element holds
// none.
bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
}

bool IsAnchorName(QStringView value)
{
    // None of these characters needs escaping in an attribute, which lets StartTag copy the value
    // as it stands.
    return !value.isEmpty() && value.size() <= 64 && std::all_of(value.begin(), value.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'-';
    });
}

// Only a place in this document: a link anywhere else is no part of the help.
bool IsAnchorLink(QStringView value)
{
    return value.startsWith(u'#') && IsAnchorName(value.mid(1));
}

bool IsSmallNumber(QStringView value)
{
    return !value.isEmpty() && value.size() <= 2 &&
           std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsCentre(QStringView value) { return value == u"center"; }
bool IsUtf8(QStringView value) { return value == u"utf-8"; }

struct TAttribute {
    std::string_view Name;
    bool (*Fits)(QStringView value);
};

// What the help's document uses, and where; nothing else is read.
struct TElement {
    std::string_view Name;
    // Every name here needs an entry of its own in Elements, or FindElement refuses the tag before
    // this list is asked.
    std::initializer_list<std::string_view> Children;
    bool HoldsText;  // else only white space between its children
    bool Void;       // has no end tag
    std::initializer_list<TAttribute> Attributes;
};

#define SUMWIN_HELP_BLOCKS "h1", "h2", "h3", "p", "ul", "table"
#define SUMWIN_HELP_INLINE "a", "b", "i"

// Stands in as the parent while nothing is open, so top-level tags go through the same check as
// nested ones. It is never pushed on Open.
const TElement Root{"", {"html", SUMWIN_HELP_BLOCKS}, false, false, {}};

// The one cycle is ul, li, ul, which is why lists have a nesting limit of their own. A table
// cannot stand inside another, so the parser needs just one set of table counters.
const TElement Elements[] = {
    {"html", {"head", "body"}, false, false, {}},
    {"head", {"meta", "title"}, false, false, {}},
    {"meta", {}, false, true, {{"charset", IsUtf8}}},
    {"title", {}, true, false, {}},
    {"body", {SUMWIN_HELP_BLOCKS}, false, false, {}},
    {"h1", {SUMWIN_HELP_INLINE}, true, false, {}},
    {"h2", {SUMWIN_HELP_INLINE}, true, false, {}},
    {"h3", {SUMWIN_HELP_INLINE}, true, false, {}},
    {"p", {SUMWIN_HELP_INLINE}, true, false, {}},
    {"ul", {"li"}, false, false, {}},
    {"li", {SUMWIN_HELP_INLINE, "ul"}, true, false, {}},
    {"table", {"tr"}, false, false, {{"border", IsSmallNumber}, {"cellspacing", IsSmallNumber}, {"cellpadding", IsSmallNumber}}},
    {"tr", {"th", "td"}, false, false, {}},
    {"th", {SUMWIN_HELP_INLINE}, true, false, {{"align", IsCentre}}},
    {"td", {SUMWIN_HELP_INLINE}, true, false, {{"align", IsCentre}}},
    {"a", {}, true, false, {{"name", IsAnchorName}, {"href", IsAnchorLink}}},
    {"b", {}, true, false, {}},
    {"i", {}, true, false, {}},
};

#undef SUMWIN_HELP_BLOCKS
#undef SUMWIN_HELP_INLINE

const TElement* FindElement(std::string_view name)
{
    for (const TElement& element : Elements)
        if (element.Name == name)
            return &element;
    return nullptr;
}

struct TEntity {
    QStringView Name;
    char16_t Char;
};

const TEntity Entities[] = {
    {u"amp", u'&'},        {u"lt", u'<'},         {u"gt", u'>'},         {u"quot", u'"'},
    {u"nbsp", u'\u00a0'},  {u"minus", u'\u2212'}, {u"times", u'\u00d7'}, {u"hellip", u'\u2026'},
};

// Characters that have no place in a help text, some of which Qt's layout treats as breaks of its own.
bool IsForbidden(char16_t c)
{
    // This looks at single UTF-16 units. Surrogates pass, so characters beyond the basic plane are
    // allowed.
    return (c < 0x20 && !IsSpace(c)) || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0xfdd0 && c <= 0xfdef) || c >= 0xfffe;
}

// Goes through the text once, from At, and writes an equivalent document to Out. Open is the stack
// of elements not yet closed, and its top decides which tags and text may follow. The first Fault
// ends the run, and Out is then dropped.
class TStrictParser {
public:
    explicit TStrictParser(QStringView text) : Text(text) {}

    TResult<QString> Run()
    {
        Out.reserve(Text.size());
        // Markup and TextRun each move At forward or set Fault, which is what makes this loop end.
        while (At < Text.size() && Fault.empty()) {
            if (Text[At] == u'<')
                Markup();
            else
                TextRun();
        }
        // No end tag is implied here, not even for p or li, though HTML itself would allow leaving
        // those out.
        if (Fault.empty() && !Open.empty())
            Refuse("<" + std::string(Open.back()->Name) + "> is not closed");
        if (!Fault.empty())
            return ::Fail(Fault);
        return std::move(Out);
    }

private:
    QStringView Text;
    qsizetype At = 0;
    QString Out;
    std::string Fault;
    std::vector<const TElement*> Open;
    // Views of the names in Elements, which live as long as the program.
    std::vector<std::string_view> SeenOnce;
    int RootElements = 0;
    bool RootHtml = false, Doctype = false;
    int Count = 0, Lists = 0, Tables = 0;
    int Rows = 0, RowCells = 0, Columns = 0, TableText = 0;

    void Refuse(const std::string& what)
    {
        if (!Fault.empty())
            return;
        const qsizetype line = std::count(Text.begin(), Text.begin() + std::min(At, Text.size()), u'\n') + 1;
        Fault = "line " + std::to_string(line) + ": " + what;
    }

    bool Takes(QStringView what) const { return Text.mid(At).startsWith(what); }
    const TElement& Current() const { return Open.empty() ? Root : *Open.back(); }
    bool InTable() const
    {
        return std::any_of(Open.begin(), Open.end(), [](const TElement* e) { return e->Name == "table"; });
    }

    // Reads a lower-case letter and then letters or digits, moving at past them. It stops at 13
    // characters, longer than any known name, so a cut name matches nothing. Empty means no name
    // starts here.
    std::string Name(qsizetype& at) const
    {
        std::string name;
        while (at < Text.size() && name.size() <= 12 &&
               ((Text[at] >= u'a' && Text[at] <= u'z') || (!name.empty() && Text[at] >= u'0' && Text[at] <= u'9')))
            name.push_back(static_cast<char>(Text[at++].unicode()));
        return name;
    }

    void Markup()
    {
        if (Takes(u"<!--")) {
            // The search starts after the opening four characters, so their dashes cannot also
            // serve as the end: "<!-->" alone is not a closed comment.
            const qsizetype end = Text.indexOf(u"-->", At + 4);
            if (end < 0)
                return Refuse("a comment is not closed");
            // An empty one in its place: Qt treats the white space after a comment as its own.
            Out += QLatin1StringView("<!---->");
            At = end + 3;
        } else if (Takes(u"<!DOCTYPE html>")) {
            if (!Open.empty() || RootElements > 0 || Doctype)
                return Refuse("<!DOCTYPE html> is only the first thing in the document");
            Doctype = true;
            Out += QLatin1StringView("<!DOCTYPE html>");
            At += 15;
        } else if (Takes(u"</")) {
            qsizetype at = At + 2;
            // The name must be that of the innermost open element with '>' right behind it, so
            // overlapping tags such as <b><i></b> are refused, and so is "</b >".
            const std::string name = Name(at);
            if (at >= Text.size() || Text[at] != u'>' || Open.empty() || Open.back()->Name != name)
                return Refuse(Open.empty() ? "an end tag with nothing open"
                                           : "an end tag other than </" + std::string(Open.back()->Name) + ">");
            // Takes off one for a ul and nothing otherwise. Lists is the present depth, while
            // Tables and Count are totals that never go down.
            Lists -= name == "ul";
            Out += QLatin1StringView("</");
            Out += Latin(name);
            Out += u'>';
            Open.pop_back();
            At = at + 1;
        } else {
            StartTag();
        }
    }

    // Works on its own position and writes nothing until the whole tag has passed, so a refused
    // tag leaves neither output nor an open element.
    void StartTag()
    {
        qsizetype at = At + 1;
        const std::string name = Name(at);
        const TElement* element = FindElement(name);
        if (!element)
            return Refuse(name.empty() ? "a '<' that starts no element" : "<" + name + "> is not one of the help's elements");
        const TElement& parent = Current();
        if (!OneOf(name, parent.Children))
            return Refuse("<" + name + "> is not allowed " +
                          (Open.empty() ? std::string("at the top") : "in <" + std::string(parent.Name) + ">"));
        if (OneOf(name, {"html", "head", "body", "title", "meta"})) {
            if (std::find(SeenOnce.begin(), SeenOnce.end(), element->Name) != SeenOnce.end())
                return Refuse("<" + name + "> twice");
            if (name == "head" && std::find(SeenOnce.begin(), SeenOnce.end(), "body") != SeenOnce.end())
                return Refuse("<head> after <body>");
            // Stores the table's name and not the local string, which is gone when this call
            // returns and would leave a dangling view.
            SeenOnce.push_back(element->Name);
        }
        // A <p> followed by <html> fails on RootElements, and anything opened after </html> fails
        // on RootHtml.
        if (Open.empty()) {
            // The whole document in <html>, or only what a body holds.
            if (RootHtml || (name == "html" && RootElements > 0))
                return Refuse("<html> holds the whole document");
            RootHtml = name == "html";
            ++RootElements;
        }

        QString attributes;
        std::vector<std::string> given;
        // Each turn reads one attribute with the white space before it, until '>' is found. If the
        // text ends first, the attribute's name comes out empty and the tag is refused.
        for (;;) {
            const qsizetype spaceFrom = at;
            while (at < Text.size() && IsSpace(Text[at]))
                ++at;
            if (at < Text.size() && Text[at] == u'>')
                break;
            qsizetype nameAt = at;
            const std::string attribute = Name(nameAt);
            // May be the end of the list. The attribute's form is checked first, and the rule must
            // not be followed before the test for an unknown attribute below.
            const auto rule = std::find_if(element->Attributes.begin(), element->Attributes.end(),
                                           [&](const TAttribute& a) { return a.Name == attribute; });
            // The length test comes before the two reads behind the name, which would otherwise
            // run past the text. An attribute with no space before it fails as well.
            if (at == spaceFrom || attribute.empty() || nameAt + 1 >= Text.size() || Text[nameAt] != u'=' ||
                Text[nameAt + 1] != u'"')
                return Refuse("<" + name + "> is not written as name=\"value\" pairs");
            const qsizetype valueAt = nameAt + 2;
            const qsizetype valueEnd = Text.indexOf(u'"', valueAt);
            if (valueEnd < 0)
                return Refuse("<" + name + "> is not closed");
            const QStringView value = Text.mid(valueAt, valueEnd - valueAt);
            if (rule == element->Attributes.end())
                return Refuse("<" + name + "> takes no attribute " + attribute);
            // A repeated attribute is refused like a bad value. The message quotes at most 40
            // characters, so a missing quote mark cannot put half the file into it.
            if (!rule->Fits(value) || std::find(given.begin(), given.end(), attribute) != given.end())
                return Refuse("<" + name + "> takes no " + attribute + "=\"" + value.left(40).toUtf8().toStdString() + "\"");
            given.push_back(attribute);
            attributes += u' ';
            attributes += Latin(attribute);
            attributes += QLatin1StringView("=\"");
            attributes += value;
            attributes += u'"';
            at = valueEnd + 1;
        }
        if (name == "meta" && given.empty())
            return Refuse("<meta> names nothing but its charset");
        // Repeats are already refused, so a single attribute is either name or href.
        if (name == "a" && given.size() != 1)
            return Refuse("<a> is either a name or a link");
        // Comes last because it changes the counters, which should count only tags that passed
        // everything else.
        if (auto bound = Bounds(name))
            return Refuse(*bound);

        Out += u'<';
        Out += Latin(name);
        Out += attributes;
        Out += u'>';
        // A void element has no end tag to pop it, so pushing it would make all that follows its
        // child.
        if (!element->Void)
            Open.push_back(element);
        At = at + 1;
    }

    // Counts the element and returns a message if a limit is passed. The counters are not put back
    // then, as a refusal ends the parse.
    std::optional<std::string> Bounds(const std::string& name)
    {
        if (++Count > MaxHelpElements)
            return "more than " + std::to_string(MaxHelpElements) + " elements";
        if (name == "ul" && ++Lists > MaxHelpListNesting)
            return "lists nested deeper than " + std::to_string(MaxHelpListNesting);
        if (name == "table") {
            if (++Tables > MaxHelpTables)
                return "more than " + std::to_string(MaxHelpTables) + " tables";
            // The limits on cells and text hold for each table by itself, so they start again
            // here.
            Rows = RowCells = Columns = TableText = 0;
        } else if (name == "tr") {
            ++Rows;
            RowCells = 0;
        } else if (name == "td" || name == "th") {
            // Columns is the widest row so far: rows of 2, 4 and 3 cells count as 3 * 4 = 12.
            Columns = std::max(Columns, ++RowCells);
        }
        // A row shorter than the others still takes as many cells in the layout.
        if (static_cast<long long>(Rows) * std::max(Columns, 1) > MaxHelpTableCells)
            return "a table of more than " + std::to_string(MaxHelpTableCells) + " cells";
        return std::nullopt;
    }

    // Takes the text up to the next tag, turns entities into characters and escapes again those
    // that need it. Minus, times and ellipsis go out as plain characters.
    void TextRun()
    {
        const TElement& parent = Current();
        // Looked up once for the run, since no tag can open or close within it.
        const bool inTable = InTable();
        const qsizetype next = Text.indexOf(u'<', At);
        const qsizetype end = next < 0 ? Text.size() : next;
        while (At < end) {
            char16_t c = Text[At].unicode();
            if (c == u'&') {
                // No entity of the help is longer than "&hellip;".
                const qsizetype semicolon = Text.mid(At, 8).indexOf(u';') + At;
                const QStringView name = Text.mid(At + 1, semicolon < At || semicolon > end ? 0 : semicolon - At - 1);
                const auto entity = std::find_if(std::begin(Entities), std::end(Entities),
                                                 [&](const TEntity& e) { return e.Name == name; });
                if (name.isEmpty() || entity == std::end(Entities))
                    return Refuse("an '&' that starts none of the help's entities");
                c = entity->Char;
                // The step below then passes the semicolon too.
                At = semicolon;
            }
            ++At;
            if (!parent.HoldsText && !IsSpace(c))
                return Refuse(Open.empty() ? "text outside any element" : "text in <" + std::string(parent.Name) + ">");
            // Counts characters after decoding, so "&hellip;" is one, and the white space between
            // rows and cells counts too.
            if (inTable && ++TableText > MaxHelpTableText)
                return Refuse("a table holding more than " + std::to_string(MaxHelpTableText) + " characters");
            switch (c) {
            case u'&': Out += QLatin1StringView("&amp;"); break;
            case u'<': Out += QLatin1StringView("&lt;"); break;
            case u'>': Out += QLatin1StringView("&gt;"); break;
            case u'"': Out += QLatin1StringView("&quot;"); break;
            case u'\u00a0': Out += QLatin1StringView("&nbsp;"); break;
            default: Out += QChar(c);
            }
        }
    }
};

}  // namespace

// Decodes, looks for forbidden characters and parses, in that order; the parser relies on the
// first two and checks neither again.
TResult<QString> HelpMarkup(QByteArrayView html)
{
    // Stateless, so that a sequence cut short at the end is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(html);
    if (utf8.hasError())
        return Fail(std::string("not UTF-8"));
    const auto forbidden = std::find_if(text.begin(), text.end(), [](QChar c) { return IsForbidden(c.unicode()); });
    if (forbidden != text.end())
        return Fail("line " + std::to_string(std::count(text.begin(), forbidden, u'\n') + 1) +
                    ": a control character");
    // The parser holds only a view, so text has to live until Run returns; the result is a string
    // of its own.
    return TStrictParser(text).Run();
}

// Measures what Qt really built, as its HTML reader follows its own rules and may make more of the
// markup than the parser counted.
bool HelpTreeFits(const QTextDocument& document)
{
    // An element makes a block or two: text after a list within an item is one of its own.
    if (document.blockCount() > 2 * MaxHelpElements + 2)
        return false;
    // Qt keeps a table as a frame under the root. Any other kind of frame, or one within a table,
    // means the tree is not what the parser let through.
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    if (frames.size() > MaxHelpTables)
        return false;
    for (QTextFrame* frame : frames) {
        const auto* table = qobject_cast<const QTextTable*>(frame);
        // Positions also count the breaks between cells, so the text limit is widened by one for
        // each cell allowed.
        if (!table || !frame->childFrames().isEmpty() ||
            static_cast<long long>(table->rows()) * table->columns() > MaxHelpTableCells ||
            frame->lastPosition() - frame->firstPosition() > MaxHelpTableText + MaxHelpTableCells)
            return false;
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList() && block.textList()->format().indent() > MaxHelpListNesting)
            return false;
        // The parser knows no image element, so an image here also means that Qt read the markup
        // differently.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return false;
    }
    return HelpWordsFit(document);
}

// Refuses a stretch longer than MaxHelpWordLength in which no line break is possible.
bool HelpWordsFit(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // A block this short cannot hold a longer word, which saves searching it for breaks.
        if (text.size() <= MaxHelpWordLength)
            continue;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype last = 0;
        // Each boundary ends one unbreakable piece, without its trailing spaces. "one two" breaks
        // at 4 and 7, giving pieces of 3 and 3; after the end the finder returns -1.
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

THelpDocument::THelpDocument(QObject* parent) : QTextDocument(parent) {}

// Returns null if reading, parsing or the check of the tree fails, without telling which. The
// document belongs to parent, or to the caller if parent is null.
THelpDocument* THelpDocument::Load(const QString& path, QObject* parent)
{
    const std::optional<QByteArray> html = ReadHelpFile(path);
    if (!html)
        return nullptr;
    const TResult<QString> markup = HelpMarkup(*html);
    if (!markup)
        return nullptr;
    auto* document = new THelpDocument(parent);
    // Qt is given the parser's own output, never the bytes of the file.
    document->setHtml(*markup);
    if (!HelpTreeFits(*document)) {
        // The document is already a child of parent and would otherwise stay in memory until
        // parent goes.
        delete document;
        return nullptr;
    }
    return document;
}
