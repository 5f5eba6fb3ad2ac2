// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever the help's strict reader lets through, Qt builds within the bounds
// and lays out quickly; what it writes for Qt reads back unchanged and shows
// as the file itself would.
#include "help_document.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Far beyond what a document of a fuzzer's size takes, even under the sanitizers.
constexpr qint64 MaxLayoutMs = 1000;

void Finding(const char* what)
{
    std::fprintf(stderr, "help document fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "help_document_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TResult<QString> markup = HelpMarkup(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!markup)
        return 0;
    const TResult<QString> again = HelpMarkup(markup->toUtf8());
    if (!again || *again != *markup)
        Finding("the markup written for Qt does not read back the same");
    QTextDocument document;
    document.setHtml(*markup);
    if (!HelpTreeFits(document))
        Finding("accepted, but Qt built a tree beyond the bounds");
    // What the strict reader accepts is plain enough for Qt to read safely, and
    // Qt must read the same document from it as from the markup written afresh.
    QTextDocument itself;
    itself.setHtml(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (itself.toHtml() != document.toHtml())
        Finding("the markup written afresh shows otherwise than the file itself");
    QElapsedTimer timer;
    timer.start();
    document.setTextWidth(560);
    document.documentLayout()->documentSize();  // lays out the whole document
    if (timer.elapsed() > MaxLayoutMs)
        Finding("accepted, but its layout is slow");
    return 0;
}
