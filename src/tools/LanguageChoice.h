// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which language the window and the command line speak: their texts are written in Chinese,
// English comes from the translation.

namespace torvane {

enum class UiLanguage { Chinese, English };

// The first start follows the desktop: Chinese for any zh* language first in its list.
UiLanguage languageForLocale(const QStringList& uiLanguages);
// "zh" and "en", as remembered and as typed; anything else gives no language.
QString languageCode(UiLanguage language);
std::optional<UiLanguage> languageFromCode(const QString& code);

} // namespace torvane
