// SPDX-License-Identifier: GPL-3.0-or-later
// The help document read with care: a broken or tampered installation can
// neither hang nor crash the game through it, nor show files from elsewhere.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTextDocument>

#include <optional>

// What a help document or a file it names may be; beyond this it is refused.
constexpr qint64 MaxHelpFileSize = 2 * 1024 * 1024;
constexpr int MaxHelpNesting = 32;       // elements within elements
constexpr int MaxHelpTableNesting = 4;   // tables within tables, whose layout time doubles with each
constexpr int MaxHelpWordLength = 1000;  // characters between two places a line may break

// The contents of the regular file at path, or nothing when it is anything
// else (FIFO, device, directory), missing, unreadable or larger than maxSize.
// Never waits for a writer.
std::optional<QByteArray> ReadHelpFile(const QString& path, qint64 maxSize = MaxHelpFileSize);

// Whether html stays within MaxHelpNesting and MaxHelpTableNesting, counted
// as closely to an HTML parser as bounds need: elements whose end tag may be
// left out end where the next of their kind begins.
bool HelpNestingFits(QByteArrayView html);

// Whether no word in document is longer than MaxHelpWordLength: the time to
// break a paragraph into lines grows with the square of its longest word.
bool HelpWordsFit(const QTextDocument& document);

// The help document with its images and style sheets, which are taken only
// from the document's own folder.
class THelpDocument : public QTextDocument {
    Q_OBJECT
public:
    // The document at path, or nullptr when it cannot be read or is refused.
    static THelpDocument* Load(const QString& path, QObject* parent);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    THelpDocument(const QString& folder, QObject* parent);
    // The file inside Folder that name refers to, or nothing when it lies elsewhere.
    std::optional<QString> FileInFolder(const QUrl& name) const;

    QString Folder;
};
