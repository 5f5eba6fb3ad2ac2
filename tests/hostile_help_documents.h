// SPDX-License-Identifier: GPL-3.0-or-later
// Small help documents that a reading of HTML by its own rules passes while
// Qt's parser builds something else of them: tables nested past any layout's
// patience, or nesting that its parser takes the square of the depth over.
#pragma once

#include <string>
#include <vector>

struct THostileHelpDocument {
    const char* What;
    std::string Html;
};

inline std::vector<THostileHelpDocument> HostileHelpDocuments()
{
    const auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int k = 0; k < times; ++k)
            out += text;
        return out;
    };
    return {
        {"40 tables within tables inside <xmp>, whose text Qt reads as markup",
         "<xmp>" + repeat("<table><tr><td>", 40) + "x"},
        {"40 tables within tables inside <textarea>", "<textarea>" + repeat("<table><tr><td>", 40) + "x"},
        {"100000 elements within elements inside <title>", "<title>" + repeat("<b>", 100000) + "x"},
        {"100000 blocks within blocks inside <xmp>", "<p>text</p><xmp>" + repeat("<div>", 100000)},
    };
}
