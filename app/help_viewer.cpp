// The help layer: the document is read only when help is asked for, and its
// links can only move within the document.
#include "help_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

QString THelpViewer::DefaultDataDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sumwin"));
}

THelpViewer::THelpViewer(QWidget* owner, const QString& dataDir)
    : QWidget(owner, Qt::Window), DataDir(dataDir)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Sumaro for Windows Help"));
    resize(560, 480);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Every click comes to FollowLink; the browser itself opens nothing.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpViewer::FollowLink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
}

QString THelpViewer::DocumentPath(const QString& helpFile) const
{
    // Only the base name is used, so the name can never point outside the data directory.
    return QDir(DataDir).filePath(QFileInfo(helpFile).completeBaseName() + QStringLiteral(".html"));
}

bool THelpViewer::ShowContents(const QString& helpFile)
{
    QFile document(DocumentPath(helpFile));
    if (QFileInfo(document).isDir() || !document.open(QIODevice::ReadOnly))
        return false;
    const QByteArray html = document.readAll();
    if (document.error() != QFileDevice::NoError)
        return false;
    Browser->setHtml(QString::fromUtf8(html));
    Loaded = true;
    show();
    raise();
    activateWindow();
    return true;
}

bool THelpViewer::RunMacro(const QString& macro)
{
    // The empty first argument names the document already open.
    static const QRegularExpression jumpId(
        QStringLiteral(R"re(^\s*JumpID\(\s*"\s*"\s*,\s*"([^"]+)"\s*\)\s*$)re"));
    const QRegularExpressionMatch match = jumpId.match(macro);
    if (!Loaded || !match.hasMatch())
        return false;
    const QString topic = match.captured(1);
    if (!HasTopic(topic))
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
