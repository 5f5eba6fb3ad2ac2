// SPDX-License-Identifier: GPL-3.0-or-later
// The help layer: the document is read only when help is asked for, and its
// links can only move within the document.
#include "help_viewer.h"
#include "help_document.h"
#include "outside_destroy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr QSize PreferredSize(560, 480);
// Smaller than this a side is no place to read help in.
constexpr QSize MinimumSize(240, 160);

}  // namespace

QString THelpViewer::DefaultDataDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sumwin"));
}

THelpViewer::THelpViewer(QWidget* owner, const QString& dataDir)
    : QWidget(owner, Qt::Window), DataDir(dataDir)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Sumaro for Windows Help"));
    resize(PreferredSize);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Every click comes to FollowLink; the browser itself opens nothing.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpViewer::FollowLink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);

    // A window of reading matter closes from the keyboard as other viewers do.
    const QList<QKeySequence> closeKeys =
        QKeySequence::keyBindings(QKeySequence::Close) + QList{QKeySequence(Qt::Key_Escape)};
    for (const QKeySequence& keys : closeKeys) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    DestroyWatch = std::make_unique<TWatchDestroyedFromOutside>(*this, [this] { WindowDestroyed(); });
}

THelpViewer::~THelpViewer() = default;

void THelpViewer::WindowDestroyed()
{
    LostWindow = true;
    hide();
}

QRect THelpViewer::PlaceBeside(const QRect& owner, const QRect& available, const QSize& preferred,
                               const QSize& minimum, const QMargins& frame)
{
    // The free strips of the screen right of, left of, below and above the owner.
    const std::array<QRect, 4> sides = {
        QRect(QPoint(owner.right() + 1, available.top()), available.bottomRight()),
        QRect(available.topLeft(), QPoint(owner.left() - 1, available.bottom())),
        QRect(QPoint(available.left(), owner.bottom() + 1), available.bottomRight()),
        QRect(available.topLeft(), QPoint(available.right(), owner.top() - 1)),
    };
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const auto clientFits = [&](const QRect& side) { return side.size() - frameExtra; };

    // The first side that takes the whole window, else the one that takes the
    // most of it; only when none has a readable room does it go over the owner.
    QRect room = available;
    long long best = -1;
    for (const QRect& side : sides) {
        const QSize fits = clientFits(side);
        if (fits.width() < minimum.width() || fits.height() < minimum.height())
            continue;
        const QSize size = fits.boundedTo(preferred);
        const long long area = static_cast<long long>(size.width()) * size.height();
        if (area > best) {
            best = area;
            room = side;
        }
        if (size == preferred)
            break;
    }
    const QSize client = clientFits(room).boundedTo(preferred).expandedTo(QSize(1, 1));
    const QSize outer = client + frameExtra;

    // Next to the owner, level with its top or left edge, kept inside the room.
    QPoint corner;
    if (room == sides[0])
        corner = {room.left(), owner.top()};
    else if (room == sides[1])
        corner = {room.right() + 1 - outer.width(), owner.top()};
    else if (room == sides[2])
        corner = {owner.left(), room.top()};
    else if (room == sides[3])
        corner = {owner.left(), room.bottom() + 1 - outer.height()};
    else
        corner = room.topLeft();
    corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    corner.setY(std::clamp(corner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    return {corner + QPoint(frame.left(), frame.top()), client};
}

void THelpViewer::FitBesideOwner()
{
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* shownOn = owner != nullptr ? owner->screen() : screen();
    if (shownOn == nullptr)
        return;
    const bool ownerShown = owner != nullptr && owner->isVisible();
    const QRect ownerFrame = ownerShown ? owner->frameGeometry() : QRect();
    // Before it is first mapped the window's own frame is unknown; the owner's
    // is the best guess, as the same window manager draws both.
    QMargins frame;
    if (ownerShown) {
        const QRect client = owner->geometry();
        frame = QMargins(client.left() - ownerFrame.left(), client.top() - ownerFrame.top(),
                         ownerFrame.right() - client.right(), ownerFrame.bottom() - client.bottom());
    }
    setGeometry(PlaceBeside(ownerFrame, shownOn->availableGeometry(), PreferredSize, MinimumSize, frame));
}

QString THelpViewer::DocumentPath(const QString& helpFile) const
{
    // Only the base name is used, so the name can never point outside the data directory.
    return QDir(DataDir).filePath(QFileInfo(helpFile).completeBaseName() + QStringLiteral(".html"));
}

bool THelpViewer::ShowContents(const QString& helpFile)
{
    THelpDocument* const document = THelpDocument::Load(DocumentPath(helpFile), this);
    if (!document)
        return false;
    // The browser lets go of a document it did not make, so an earlier one is ours to delete.
    THelpDocument* const previous = qobject_cast<THelpDocument*>(Browser->document());
    document->setDefaultFont(Browser->font());
    Browser->setDocument(document);
    delete previous;
    Loaded = true;
    // Qt still holds the dead window and would map it again, showing nothing.
    if (LostWindow) {
        destroy();
        LostWindow = false;
    }
    if (!isVisible())
        FitBesideOwner();
    show();
    raise();
    activateWindow();
    return true;
}

bool THelpViewer::ShowTopic(const QString& topic)
{
    if (!Loaded || !HasTopic(topic))
        return false;
    Browser->scrollToAnchor(topic);
    return true;
}

bool THelpViewer::HasTopic(const QString& topic) const
{
    for (QTextBlock block = Browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(topic))
                return true;
        }
    }
    return false;
}

void THelpViewer::FollowLink(const QUrl& url)
{
    // Only a bare #anchor is a place in this document; anything else would
    // leave it, so it does nothing.
    if (url.scheme().isEmpty() && url.host().isEmpty() && url.path().isEmpty() && url.hasFragment())
        Browser->scrollToAnchor(url.fragment());
}
