// SPDX-License-Identifier: GPL-3.0-or-later
// The help layer: finding the document, the jump to a topic, and links that
// must stay inside the document.
#include "help_document.h"
#include "help_viewer.h"
#include "hostile_help_documents.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QFile>
#include <QKeySequence>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

// Tests the help window, the loader behind it and the reader of its markup, from a shown window
// down to single strings of HTML. The fixture gives a test its own directory and owner widget;
// most window tests write sumwin.html there, build a viewer over that directory and ask for
// sumwin.hlp. Two steps are also tested without a window: HelpMarkup, which turns bytes into new
// markup or an error, and HelpTreeFits, which judges a tree Qt has already built. Cases lean on
// the MaxHelp constants, so they move along when a bound is changed. The PrintTo overloads let a
// failed comparison show Qt values readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest finds this overload by the argument's type and uses it when two rectangles differ. A
// window 560 wide and 480 high at 398, 0 prints as 560x480+398+0.
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

// Records every URL the desktop would be asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so a failure can name the first URL that got out.
    QList<QUrl> Opened;
public slots:
    // Must stay a slot: QDesktopServices calls its handler by name through Qt's meta-object
    // system, which is also why the moc output is included at the end.
    void Open(const QUrl& url) { Opened.append(url); }
};

// An anchor name in the shipped document; the small documents written below repeat it where a
// topic has to exist.
const char* const FirstTopic = "HID_N0001";

// GoogleTest makes a new fixture object for each test, so no document or window place carries
// over. Viewers are locals of the test bodies and die before Owner, which as their parent would
// otherwise delete them itself.
class HelpViewerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a directory that
    // was not made.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    // Opening for writing cuts an existing file to nothing, so a second call replaces the
    // document. The file is flushed and closed on return, before a viewer reads it. A failed
    // assertion leaves this helper alone; the calling test goes on.
    void WriteDocument(const QString& fileName, const QByteArray& html)
    {
        QFile file(Dir.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }

    // Text of the first line the viewer shows at its top.
    static QString TopLine(const THelpViewer& viewer)
    {
        // The point is in viewport coordinates, a little inside the corner. The text is that of
        // the whole paragraph found there, even when it wraps over several lines.
        return viewer.Browser->cursorForPosition(QPoint(4, 4)).block().text();
    }

    // Removes itself and what was written in it when the fixture goes.
    QTemporaryDir Dir;
    // Hidden unless a test shows it; a viewer needs it as parent and as the window to be placed
    // beside.
    QWidget Owner;
};

// The one window test that passes no directory, so the viewer falls back on its default one. It
// needs the built document in place.
TEST_F(HelpViewerTest, TheBuiltDocumentOpensAtTheFirstTopic)
{
    // The document the build ships, found from the executable's directory.
    THelpViewer viewer(&Owner);
    // Small enough that the document is longer than the view; without that the scroll bar could
    // not leave 0 and the jump below could not be seen.
    viewer.resize(480, 320);
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp")) << viewer.DocumentPath("sumwin.hlp").toStdString();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.isWindow());
    // A widget with a parent is normally drawn inside it. Being a window and having Owner as
    // parent together mean a separate window that is destroyed with its owner.
    EXPECT_EQ(viewer.parentWidget(), &Owner) << "owned by the main window";
    EXPECT_FALSE(viewer.isModal());
    EXPECT_EQ(viewer.Browser->verticalScrollBar()->value(), 0) << "contents open at the top";

    ASSERT_TRUE(viewer.ShowTopic(FirstTopic));
    // Lets pending layout and scrolling finish before the scroll bar is read.
    QApplication::processEvents();
    EXPECT_GT(viewer.Browser->verticalScrollBar()->value(), 0);
    EXPECT_EQ(TopLine(viewer), "How to play");
}

TEST_F(HelpViewerTest, TheDocumentIsFoundByTheHelpFilesBaseName)
{
    // Just this one document exists, so whether a case succeeds depends on the name worked out
    // from the help file.
    WriteDocument("sumwin.html", "<p>only</p>");
    THelpViewer viewer(&Owner, Dir.path());
    struct Case {
        QString helpFile;
        QString document;
        bool found;
    };
    // The directory part is dropped and the ending replaced, with the case of the base name kept:
    // ../../sumwin.hlp becomes sumwin.html in Dir, while SUMWIN.HLP becomes SUMWIN.html.
    const Case cases[] = {
        {"sumwin.hlp", "sumwin.html", true},
        {"SUMWIN.HLP", "SUMWIN.html", false},          // the file system's names are exact
        {"elsewhere/sumwin.hlp", "sumwin.html", true},  // a directory never leads elsewhere
        {"../../sumwin.hlp", "sumwin.html", true},
        {"nothing.hlp", "nothing.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpFile.toStdString());
        // The path is expected even where no such file exists, so DocumentPath works out a name
        // and does not report whether it can be opened.
        EXPECT_EQ(viewer.DocumentPath(c.helpFile), Dir.filePath(c.document));
        // One viewer serves the whole table, so a missing document must give false even after an
        // earlier case has opened one.
        EXPECT_EQ(viewer.ShowContents(c.helpFile), c.found);
    }
}

TEST_F(HelpViewerTest, AMissingOrUnreadableDocumentShowsNothing)
{
    // A directory in the document's place cannot be read as one.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.html"));
    // The first name has no file at all, the second leads to the directory made above.
    for (const char* helpFile : {"sumwin.hlp", "folder.hlp"}) {
        SCOPED_TRACE(helpFile);
        THelpViewer viewer(&Owner, Dir.path());
        EXPECT_FALSE(viewer.ShowContents(helpFile));
        EXPECT_FALSE(viewer.isVisible());
        // Asking for a topic must not bring up an empty window: the call fails and the viewer
        // stays hidden.
        EXPECT_FALSE(viewer.ShowTopic(FirstTopic)) << "a jump with no document shown";
        EXPECT_FALSE(viewer.isVisible());
    }
}

TEST_F(HelpViewerTest, OnlyATopicInTheOpenDocumentIsShown)
{
    // A single anchor, so the cases differ in nothing but the name asked for.
    WriteDocument("sumwin.html", "<h2><a name=\"HID_N0001\"></a>Play</h2><p>text</p>");
    THelpViewer viewer(&Owner, Dir.path());
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    struct Case {
        const char* topic;
        bool shown;
    };
    // The good name comes first, which shows that the document is open and that the later refusals
    // come from the names.
    const Case cases[] = {
        {"HID_N0001", true},
        {"HID_N0002", false},  // no such topic
        {"hid_n0001", false},  // anchors are exact
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(viewer.ShowTopic(c.topic), c.shown);
    }
}

TEST_F(HelpViewerTest, LinksMoveOnlyWithinTheDocument)
{
    QByteArray html = "<p><a href=\"#end\">inside</a></p>"
                      "<p><a href=\"https://example.org/\">web</a></p>"
                      "<p><a href=\"file:///bin/sh\">program</a></p>"
                      "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
                      "<p><a href=\"other.html#end\">other file</a></p>";
    // Eighty paragraphs push the target well below a view 300 pixels high, so following the inside
    // link has to scroll.
    for (int k = 0; k < 80; ++k)
        html += "<p>filler</p>";
    html += "<h2><a name=\"end\"></a>End</h2>";
    // As many paragraphs after the target give the scroll bar room to bring End to the very top;
    // at the end of the text it would stop short and TopLine would read a filler line.
    for (int k = 0; k < 80; ++k)
        html += "<p>more</p>";
    WriteDocument("sumwin.html", html);

    TUrlRecorder recorder;
    // Handlers are registered by scheme for the whole process. They catch a URL that gets through,
    // which would otherwise start a real browser, mail program or file handler.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");

    THelpViewer viewer(&Owner, Dir.path());
    viewer.resize(400, 300);
    EXPECT_FALSE(viewer.ShowContents("sumwin.hlp")) << "a document with links out of it is no help document";
    // Were such links in the document shown, a click on one would still lead nowhere.
    WriteDocument("sumwin.html", "<p>text</p>");
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    // Puts the refused markup straight into the open browser's document, past the loader, so that
    // the handling of clicks is tested by itself.
    viewer.Browser->document()->setHtml(QString::fromUtf8(html));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // Taken after the replacement, as the text that must still be there after the clicks.
    const QString text = viewer.Browser->toPlainText();

    // Clicks the link whose text is `label`, as the player would.
    const auto click = [&](const QString& label) {
        // Starts every click from the top, so an earlier jump cannot hide a new one and the labels
        // are inside the view.
        viewer.Browser->verticalScrollBar()->setValue(0);
        QTextCursor found = viewer.Browser->document()->find(label);
        ASSERT_FALSE(found.isNull()) << label.toStdString();
        found.clearSelection();
        // After the search the cursor stands behind the label's last letter. One step left puts it
        // before that letter, and the 3 pixels added below land on the letter: for web, on the b.
        found.movePosition(QTextCursor::Left);
        const QPoint at = viewer.Browser->cursorRect(found).center() + QPoint(3, 0);
        QTest::mouseClick(viewer.Browser->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    for (const char* outside : {"web", "program", "mail", "other file"}) {
        SCOPED_TRACE(outside);
        click(outside);
        EXPECT_EQ(viewer.Browser->verticalScrollBar()->value(), 0) << "the view moved";
        EXPECT_EQ(viewer.Browser->toPlainText(), text) << "another document was loaded";
        // The markup was set directly, so the browser has no source address; following a link to
        // another file would give it one.
        EXPECT_TRUE(viewer.Browser->source().isEmpty());
    }
    // The message is evaluated only when the check fails, so first() is not called on an empty
    // list.
    EXPECT_TRUE(recorder.Opened.isEmpty()) << recorder.Opened.first().toString().toStdString();

    // The control: a link inside the document does move the view.
    click("inside");
    EXPECT_GT(viewer.Browser->verticalScrollBar()->value(), 0);
    EXPECT_EQ(TopLine(viewer), "End");

    // The handlers point to a local object and outlast the test unless removed.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}


// PlaceBeside is static and works on plain rectangles, so screens of any size and scale can be
// tried without a real one.
TEST(HelpWindowPlace, BesideTheOwnerWhereThereIsRoomAndNeverOffTheScreen)
{
    // The preferred size is what the window gets where there is room; the minimum decides whether
    // a narrower strip beside the owner is still worth using.
    const QSize preferred(560, 480), minimum(240, 160);
    struct Case {
        const char* what;
        QRect owner;
        // In desktop coordinates, so it need not begin at 0, 0: the second screen starts at x
        // 1024, and a panel 30 high moves the top to y 30.
        QRect available;
        // What the window manager adds around the client area, in the order left, top, right,
        // bottom.
        QMargins frame;
        QRect placed;  // the client area
    };
    const QRect screen(0, 0, 1024, 768);
    // An owner at x 600, 398 wide, leaves 26 on its right, so the window goes left to 600 - 560 =
    // 40. On the 512 by 384 screen 114 remain beside the owner, under the minimum of 240, but 384
    // - 189 = 195 below it are enough. With a frame of 2 and an owner 100 wide on a 400 by 300
    // screen, the client area starts at 100 + 2 = 102 and is 400 - 100 - 4 = 296 wide.
    const Case cases[] = {
        {"room on the right", {0, 0, 398, 189}, screen, {}, {398, 0, 560, 480}},
        {"no room on the right: on the left", {600, 100, 398, 189}, screen, {}, {40, 100, 560, 480}},
        {"a desktop scaled twice: below, as wide as the screen", {0, 0, 398, 189}, {0, 0, 512, 384}, {},
         {0, 189, 512, 195}},
        {"the side with the most room", {300, 300, 400, 200}, screen, {}, {300, 0, 560, 300}},
        {"the side with the most room, moved up to fit", {300, 300, 300, 400}, screen, {}, {600, 288, 424, 480}},
        {"no side with room: over the owner, inside the screen", {0, 0, 1000, 700}, screen, {}, {0, 0, 560, 480}},
        {"the frame counts", {0, 0, 400, 210}, screen, {1, 20, 1, 1}, {401, 20, 560, 480}},
        {"a panel above the available area", {0, 30, 398, 189}, {0, 30, 1024, 738}, {}, {398, 30, 560, 480}},
        {"a second screen", {1100, 50, 398, 189}, {1024, 0, 1280, 1024}, {}, {1498, 50, 560, 480}},
        {"a screen smaller than the window", {0, 0, 100, 100}, {0, 0, 400, 300}, {2, 2, 2, 2}, {102, 2, 296, 296}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = THelpViewer::PlaceBeside(c.owner, c.available, preferred, minimum, c.frame);
        EXPECT_EQ(placed, c.placed);
        // Adds the frame back, since a client area that fits could still have its title bar beyond
        // the edge.
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame))) << "partly off the screen";
    }
}

TEST_F(HelpViewerTest, OpensBesideItsOwnerAndStaysWhereTheUserPutsIt)
{
    WriteDocument("sumwin.html", "<p>text</p>");
    // In the top left corner and small, which leaves room beside it on an ordinary screen.
    Owner.setGeometry(0, 0, 398, 189);
    Owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Owner));
    THelpViewer viewer(&Owner, Dir.path());
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    const QRect available = viewer.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(viewer.frameGeometry())) << "partly off the screen";
    EXPECT_FALSE(viewer.frameGeometry().intersects(Owner.frameGeometry())) << "over the game's table";

    // Asked for again while open, it stays where the user put it.
    viewer.move(20, 300);
    // The window is still visible, so this second request must show the contents without working
    // out a place again.
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    EXPECT_EQ(viewer.pos(), QPoint(20, 300));

    // Opened anew, it goes beside the table again, wherever that is now.
    viewer.close();
    // QRect's right() is the last column inside, hence the + 1: with an area 1024 wide and an
    // owner 398 wide, x becomes 1023 + 1 - 398 = 626. No room is left on the right, so the viewer
    // must choose another side.
    Owner.move(available.right() + 1 - Owner.frameGeometry().width(), 0);
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    EXPECT_FALSE(viewer.frameGeometry().intersects(Owner.frameGeometry())) << "over the moved table";
    EXPECT_TRUE(available.contains(viewer.frameGeometry()));
}

TEST_F(HelpViewerTest, EscapeAndTheCloseShortcutCloseTheWindow)
{
    WriteDocument("sumwin.html", "<p>text</p>");
    THelpViewer viewer(&Owner, Dir.path());
    // A platform may bind several keys to Close, or none; the assertion below keeps an empty list
    // from passing as success.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_FALSE(keys.isEmpty()) << "the platform names no close shortcut";
    keys.prepend(QKeySequence(Qt::Key_Escape));
    for (const QKeySequence& key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        // The same viewer is opened again for each key, so every round after the first also shows
        // that a closed window can come back.
        ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        // Where the keys go while the player reads: the text.
        viewer.Browser->setFocus();
        // Sent to the text browser, which has the focus, so the test fails if the browser swallows
        // the key before the window can act on it.
        QTest::keySequence(viewer.Browser, key);
        // Closing may take a few turns of the event loop, so this waits up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer.isVisible(); }, 2000)) << "the help window is still open";
    }
    // Closed is only hidden: the next request shows it again.
    EXPECT_TRUE(viewer.ShowContents("sumwin.hlp"));
    EXPECT_TRUE(viewer.isVisible());
}

// A broken or tampered installation: none of these may hang or crash the
// game, each is refused as if the document were missing.
TEST_F(HelpViewerTest, ADocumentThatCouldHangOrCrashTheGameIsRefused)
{
    const QString document = Dir.filePath("sumwin.html");
    const auto repeat = [](const char* text, int times) { return QByteArray(text).repeated(times); };
    // The old file is removed first because the path may hold a FIFO or a link from the case
    // before: opening a FIFO to write waits for a reader, and writing through a link would reach
    // its target.
    const auto write = [&](const QByteArray& html) {
        QFile::remove(document);
        WriteDocument("sumwin.html", html);
    };
    // Opening and closing groups are repeated equally often, so the markup balances at any depth
    // and a refusal is due to the depth alone.
    const auto nested = [&](const char* open, const char* close, int depth) {
        write(repeat(open, depth) + "text" + repeat(close, depth));
    };
    // Paragraphs of words up to the size allowed.
    QByteArray filler = repeat("<p>" + repeat("some words in a paragraph ", 15) + "</p>\n", MaxHelpFileSize / 400);
    // One paragraph is 3 + 15 * 26 + 4 + 1 = 398 bytes, and at most one goes in for every 400
    // bytes allowed, so the filler stays under the limit. Spaces then bring it to exactly
    // MaxHelpFileSize, and the next case adds one byte.
    filler += QByteArray(MaxHelpFileSize - filler.size(), ' ');
    // Files are prepared by functions because some cases need more than bytes. /dev/zero has no
    // end, and a file under /proc gives its size as 0 yet yields text, so the stated size alone
    // cannot bound the reading.
    const struct {
        const char* what;
        std::function<void()> prepare;
        bool shown;
    } cases[] = {
        {"a FIFO, which nobody writes",
         [&] {
             // mkfifo fails when the path exists. A plain open for reading would then wait for a
             // writer that never comes.
             QFile::remove(document);
             ASSERT_EQ(mkfifo(QFile::encodeName(document).constData(), 0600), 0);
         },
         false},
        {"a link to a device", [&] { QFile::remove(document); QFile::link("/dev/zero", document); }, false},
        {"a file that holds more than its size says",
         [&] { QFile::remove(document); QFile::link("/proc/self/status", document); }, false},
        {"exactly as large as allowed", [&] { write(filler); }, true},
        {"one byte larger", [&] { write(filler + " "); }, false},
        {"a word longer than allowed", [&] { write("<p>" + QByteArray(MaxHelpWordLength + 1, 'x') + "</p>"); }, false},
        {"a word as long as allowed, and no end to the text that can break",
         [&] {
             // The first word is exactly at the limit. The 3000 Japanese characters after it have
             // no spaces, but lines may break between them, so they must not count as one long
             // word.
             write("<p>" + repeat("x", MaxHelpWordLength) + " " + QString(3000, QChar(0x3042)).toUtf8() + "</p>");
         },
         true},
        {"3000 tables within tables", [&] { nested("<table><tr><td>", "</td></tr></table>", 3000); }, false},
        {"a table within a table", [&] { nested("<table><tr><td>", "</td></tr></table>", 2); }, false},
        {"a table", [&] { nested("<table><tr><td>", "</td></tr></table>", 1); }, true},
        {"lists nested one too deep", [&] { nested("<ul><li>", "</li></ul>", MaxHelpListNesting + 1); }, false},
        {"lists nested as deep as allowed", [&] { nested("<ul><li>", "</li></ul>", MaxHelpListNesting); }, true},
        {"elements whose end tags are left out",
         [&] { write("<ul>" + repeat("<li>item", 300) + "</ul><table>" + repeat("<tr><td>a<td>b", 30) + "</table>"); },
         false},
        {"deep markup in a comment", [&] { write("<!-- " + repeat("<table>", 100) + " --><p>text</p>"); }, true},
        {"deep markup in a style sheet", [&] { write("<style>" + repeat("<div>", 100) + "</STYLE><p>text</p>"); },
         false},
        {"deep markup in a quoted value", [&] { write("<p title=\"" + repeat("<div>", 100) + "\">text</p>"); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // A new viewer for each case, so that isVisible below tells about this document and not
        // the one before.
        THelpViewer viewer(&Owner, Dir.path());
        EXPECT_EQ(viewer.ShowContents("sumwin.hlp"), c.shown);
        EXPECT_EQ(viewer.isVisible(), c.shown);
        QApplication::processEvents();  // laid out and painted, as the player sees it
    }
}

// Each of these once took the game's text layout or parser down for good.
TEST_F(HelpViewerTest, HostileDocumentsAreRefusedBeforeQtSeesThem)
{
    for (const THostileHelpDocument& hostile : HostileHelpDocuments()) {
        SCOPED_TRACE(hostile.What);
        WriteDocument("sumwin.html", QByteArray::fromStdString(hostile.Html));
        // Load hands over a raw pointer that the unique_ptr takes charge of; a null pointer is how
        // it reports a refusal.
        const std::unique_ptr<THelpDocument> document(THelpDocument::Load(Dir.filePath("sumwin.html"), nullptr));
        EXPECT_EQ(document, nullptr);
    }
}

TEST(HelpMarkup, OnlyTheHelpsOwnFormsAreRead)
{
    const auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int k = 0; k < times; ++k)
            out += text;
        return out;
    };
    // Twenty cells to a row, so MaxHelpTableCells / 20 rows reach the limit. The case of one long
    // row has far fewer cells written, but counted as rows times the longest row it comes to
    // (MaxHelpTableCells / 20 + 1) * 20, which is over.
    const std::string row = "<tr>" + repeat("<td>x</td>", 20) + "</tr>";
    const struct {
        const char* what;
        // A std::string, since one case holds a NUL byte. That text is 3 + 1 + 1 + 1 + 4 = 10
        // bytes, and the length is given so that it is not cut at the NUL.
        std::string html;
        bool read;
    } cases[] = {
        {"a whole document",
         "<!DOCTYPE html>\n<!-- note -->\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Help</title>\n</head>\n"
         "<body>\n<h1><a name=\"top\"></a>Help</h1>\n<p>text</p>\n</body>\n</html>\n",
         true},
        {"only what a body holds", "<h2>Play</h2><p>text</p>", true},
        {"an empty document", "", true},
        {"the help's entities", "<p>&amp; &lt; &gt; &quot; &nbsp; &minus; &times; &hellip;</p>", true},
        {"inline elements and a link within the document",
         "<p><b>bold</b> <i>slanted</i> <a href=\"#top\">up</a></p>", true},
        {"a table as the help's", "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>a</th></tr>"
                                  "<tr><td align=\"center\">1</td></tr></table>", true},
        {"a list within a list, and text after it", "<ul><li>a<ul><li>b</li></ul> after</li></ul>", true},
        {"upper case", "<P>text</P>", false},
        {"an element the help has no use for", "<div>text</div>", false},
        {"an image", "<p><img src=\"x.png\"></p>", false},
        {"a style sheet", "<html><head><link rel=\"stylesheet\" href=\"x.css\"></head></html>", false},
        {"a script", "<script>x</script>", false},
        {"raw text", "<xmp><table></xmp>", false},
        {"an attribute the element has no use for", "<p class=\"x\">text</p>", false},
        {"a value in single quotes", "<a name='x'></a>", false},
        {"a value without quotes", "<table border=1><tr><td>x</td></tr></table>", false},
        {"a link out of the document", "<p><a href=\"https://example.org/\">web</a></p>", false},
        {"a link to another file", "<p><a href=\"other.html#top\">other</a></p>", false},
        {"a link and a name at once", "<p><a name=\"x\" href=\"#x\">x</a></p>", false},
        {"an attribute twice", "<table border=\"1\" border=\"1\"><tr><td>x</td></tr></table>", false},
        {"an end tag left out", "<p>text", false},
        {"end tags crossed", "<p><b><i>x</b></i></p>", false},
        {"an end tag of nothing open", "<p>x</p></p>", false},
        {"written as closing itself", "<p/>", false},
        {"a paragraph in an item", "<ul><li><p>x</p></li></ul>", false},
        {"a table in a cell", "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>", false},
        {"a cell outside a row", "<table><td>x</td></table>", false},
        {"a row outside a table", "<tr><td>x</td></tr>", false},
        {"text outside any element", "text", false},
        {"text in a list", "<ul>text<li>x</li></ul>", false},
        {"<html> twice", "<html><body></body></html><html></html>", false},
        {"something after <html>", "<html><body></body></html><p>x</p>", false},
        {"<head> after <body>", "<html><body></body><head></head></html>", false},
        {"<!DOCTYPE> after content", "<p>x</p><!DOCTYPE html>", false},
        {"a comment never closed", "<p>x</p><!-- <table>", false},
        {"a numeric character reference", "<p>&#60;</p>", false},
        {"an entity the help has no use for", "<p>&copy;</p>", false},
        {"a bare ampersand", "<p>a & b</p>", false},
        {"a NUL byte", std::string("<p>a\0b</p>", 10), false},
        {"a control character", "<p>a\x1b b</p>", false},
        {"a line separator, which Qt breaks lines at", "<p>a\u2028b</p>", false},
        {"not UTF-8", "<p>\xc3(</p>", false},
        {"UTF-8 cut short at the end", "<p>x</p>\xc7", false},
        {"as many tables as allowed", repeat("<table><tr><td>x</td></tr></table>", MaxHelpTables), true},
        {"one table more", repeat("<table><tr><td>x</td></tr></table>", MaxHelpTables + 1), false},
        {"a table of as many cells as allowed", "<table>" + repeat(row, MaxHelpTableCells / 20) + "</table>", true},
        {"a table a row too long", "<table>" + repeat(row, MaxHelpTableCells / 20) + "<tr><td>x</td></tr></table>",
         false},
        // Qt gives every row as many cells as the longest.
        {"a table with one long row among short ones",
         "<table>" + row + repeat("<tr><td>x</td></tr>", MaxHelpTableCells / 20) + "</table>", false},
        {"a table of more text than allowed",
         "<table><tr><td>" + repeat("x ", MaxHelpTableText / 2 + 1) + "</td></tr></table>", false},
        {"as many elements as allowed", repeat("<p>x</p>", MaxHelpElements), true},
        {"one element more", repeat("<p>x</p>", MaxHelpElements + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The view takes the length from the string, so bytes after a NUL still reach the reader.
        const TResult<QString> markup = HelpMarkup(QByteArrayView(c.html.data(), qsizetype(c.html.size())));
        // On a mismatch the message shows whichever there is: the markup that was accepted or the
        // reason for the refusal.
        EXPECT_EQ(markup.HasValue(), c.read) << (markup ? markup->toStdString() : markup.Error());
    }
}

TEST(HelpMarkup, TheMarkupForQtIsWrittenAfreshAndAFaultNamesItsLine)
{
    const TResult<QString> markup = HelpMarkup("<!DOCTYPE html>\n<!-- <table> -->\n<p>A &amp; B&nbsp;&hellip;</p>");
    ASSERT_TRUE(markup) << markup.Error();
    // The comment loses its contents but keeps its place and line break. The entities for the
    // ampersand and the hard space stay as entities, while hellip comes out as the character
    // U+2026 itself.
    EXPECT_EQ(markup->toStdString(), "<!DOCTYPE html>\n<!---->\n<p>A &amp; B&nbsp;\u2026</p>");
    const TResult<QString> refused = HelpMarkup("<p>one</p>\n<p>two</p>\n<p>three <div></p>");
    ASSERT_FALSE(refused);
    // Lines count from 1 and the fault is the first one met: the div on the third line, before the
    // end tag that would not match it.
    EXPECT_EQ(refused.Error(), "line 3: <div> is not one of the help's elements");
}

// The tree Qt built is checked again, whatever markup it was built from.
TEST(HelpTreeCheck, ATreeBeyondTheBoundsIsRefusedBeforeLayout)
{
    const auto repeat = [](const QString& text, int times) { return text.repeated(times); };
    // With 21 cells to a row, MaxHelpTableCells / 21 + 1 rows exceed the limit whatever its value:
    // a limit of 100 would give 5 rows and 105 cells.
    const QString row = "<tr>" + repeat("<td>x</td>", 21) + "</tr>";
    const struct {
        const char* what;
        QString html;
        bool fits;
    } cases[] = {
        {"text", "<p>text</p>", true},
        {"a table within a table", "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>", false},
        {"tables within tables in raw text, which Qt reads as markup", "<xmp>" + repeat("<table><tr><td>", 2) + "x",
         false},
        {"an image", "<p><img src=\"none.png\"></p>", false},
        {"too many tables", repeat("<table><tr><td>x</td></tr></table>", MaxHelpTables + 1), false},
        {"a table of too many cells", "<table>" + repeat(row, MaxHelpTableCells / 21 + 1) + "</table>", false},
        {"lists nested too deep", repeat("<ul><li>x", MaxHelpListNesting + 1), false},
        {"too many blocks", repeat("<p>x</p>", 2 * MaxHelpElements + 3), false},
        {"a word too long", "<p>" + QString(MaxHelpWordLength + 1, 'x') + "</p>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument document;
        // Goes to Qt directly, without HelpMarkup, since that would refuse most of these before a
        // tree existed.
        document.setHtml(c.html);
        EXPECT_EQ(HelpTreeFits(document), c.fits);
    }
}

// Qt builds the very same document from the markup written afresh as from the
// shipped file itself, so the help looks as it always did.
TEST_F(HelpViewerTest, TheShippedDocumentShowsAsQtShowsTheFileItself)
{
    const QString path = QDir(THelpViewer::DefaultDataDir()).filePath("sumwin.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QTextDocument itself;
    // The reference: the file's bytes as Qt reads them, with none of the help's own code in
    // between.
    itself.setHtml(QString::fromUtf8(file.readAll()));
    const std::unique_ptr<THelpDocument> read(THelpDocument::Load(path, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(HelpTreeFits(*read));
    // Compares the two trees as Qt writes them out again, so differences in the source's spelling
    // that leave no trace in the tree do not count.
    EXPECT_EQ(read->toHtml().toStdString(), itself.toHtml().toStdString());

    const auto picture = [](QTextDocument& document) {
        // A fixed width makes both documents wrap alike, and the height asked for next follows
        // from it.
        document.setTextWidth(560);
        QImage image(document.size().toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels; without the fill, places where nothing is drawn
        // could differ between two equal documents.
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        return image;
    };
    const QImage expected = picture(itself);
    // Keeps two blank or nearly empty pictures from passing as equal.
    EXPECT_GT(expected.height(), 1000);
    EXPECT_TRUE(picture(*read) == expected) << "the help looks different";
}

// Images and style sheets, here or elsewhere, are no part of a help document:
// one that names any is refused unread, and so is nothing it names.
TEST_F(HelpViewerTest, ADocumentNamingImagesOrStyleSheetsIsRefusedAndNothingItNamesIsRead)
{
    // A real image lies beside the document, so the refusal of tall.png cannot come from a missing
    // file.
    QImage tall(40, 200, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    ASSERT_TRUE(tall.save(Dir.filePath("tall.png")));
    // Were either read, the game would wait for good for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(Dir.filePath("fifo.png")).constData(), 0600), 0);
    // The style sheet gets a FIFO too, so a reader that followed the link would hang and not
    // merely fail.
    ASSERT_EQ(mkfifo(QFile::encodeName(Dir.filePath("fifo.css")).constData(), 0600), 0);
    // Names in the directory, above it and absolute: the document is refused for the image
    // element, wherever that points.
    for (const char* name : {"tall.png", "fifo.png", "../fifo.png", "/dev/zero"}) {
        SCOPED_TRACE(name);
        WriteDocument("sumwin.html", QByteArray("<p><img src=\"") + name + "\"></p>");
        THelpViewer viewer(&Owner, Dir.path());
        EXPECT_FALSE(viewer.ShowContents("sumwin.hlp"));
    }
    for (const char* name : {"fifo.css", "/dev/zero"}) {
        SCOPED_TRACE(name);
        // The rest is a whole document with a plain paragraph, which leaves the link element as
        // what is refused.
        WriteDocument("sumwin.html", QByteArray("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"") +
                                         name + "\"></head><body><p>text</p></body></html>");
        THelpViewer viewer(&Owner, Dir.path());
        EXPECT_FALSE(viewer.ShowContents("sumwin.hlp"));
    }
}

}  // namespace

#include "help_viewer_test.moc"
