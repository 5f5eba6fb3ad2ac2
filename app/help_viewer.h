// SPDX-License-Identifier: GPL-3.0-or-later
// The help layer: shows the program's own help document in a window of its
// own and jumps to a topic in it.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QTextBrowser;
class TWatchDestroyedFromOutside;
class QUrl;

class THelpViewer : public QWidget {
    Q_OBJECT
public:
    // The directory the program's data is installed in, relative to the
    // executable so that the build tree and an installation look alike.
    static QString DefaultDataDir();

    explicit THelpViewer(QWidget* owner, const QString& dataDir = DefaultDataDir());
    ~THelpViewer() override;

    // Shows the help document named by helpFile (a name such as "sumwin.hlp":
    // only its base name counts). False, and nothing shown, when the document
    // cannot be read or is refused (see help_document.h).
    bool ShowContents(const QString& helpFile);
    // Scrolls the document shown to the topic's anchor, such as "HID_N0001".
    // False when nothing is shown or the topic is not in the document.
    bool ShowTopic(const QString& topic);

    // Where ShowContents looks for helpFile.
    QString DocumentPath(const QString& helpFile) const;

    QTextBrowser* Browser;

    // Where the window goes on screen, of at most preferred size, beside
    // owner's frame wherever a side has room for at least minimum, and never
    // beyond the screen's available area.
    static QRect PlaceBeside(const QRect& owner, const QRect& available, const QSize& preferred,
                             const QSize& minimum, const QMargins& frame);

private:
    void FitBesideOwner();

    void FollowLink(const QUrl& url);
    bool HasTopic(const QString& topic) const;

    // Another program destroyed the window: it is hidden, and made anew when next shown.
    void WindowDestroyed();

    QString DataDir;
    bool Loaded = false;
    bool LostWindow = false;
    std::unique_ptr<TWatchDestroyedFromOutside> DestroyWatch;
};
