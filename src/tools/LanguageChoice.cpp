// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/LanguageChoice.h"

namespace torvane {

// Only the first desktop language counts: an empty list gives English, ["zh-TW"] gives Chinese,
// ["en-US", "zh-CN"] gives English.
UiLanguage languageForLocale(const QStringList& uiLanguages) {
    return !uiLanguages.isEmpty() && uiLanguages.first().startsWith(QLatin1String("zh"))
               ? UiLanguage::Chinese
               : UiLanguage::English;
}

QString languageCode(UiLanguage language) {
    return language == UiLanguage::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

// Exact and case-sensitive: "ZH" or "zh-CN" gives no language.
std::optional<UiLanguage> languageFromCode(const QString& code) {
    if (code == QLatin1String("zh")) {
        return UiLanguage::Chinese;
    }
    if (code == QLatin1String("en")) {
        return UiLanguage::English;
    }
    return std::nullopt;
}

} // namespace torvane
