// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"

#include "link/ReplyDecoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

namespace torvane {

namespace {

// Must equal the context passed to every QT_TRANSLATE_NOOP, otherwise translate finds no entry and
// returns the Chinese source.
constexpr char kContext[] = "Workbench";
// Translators are found again by these object names among qApp's direct children, so the names are
// the only record of what is installed.
const QString kTranslatorName = QStringLiteral("WorkbenchTranslation");
const QString kQtTranslatorName = QStringLiteral("QtTranslation");

// Lives as a child of its widget: a widget hands a language change on to all its children.
class TextBinding final : public QObject {
public:
    // As a child of `owner` it is deleted with the owner, which ends the binding. Calling apply at
    // once gives the widget its text before any language change happens.
    TextBinding(QWidget* owner, std::function<void()> apply)
        : QObject(owner), m_apply(std::move(apply)) {
        m_apply();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            // Returning true ends the handling here, so the default QObject handler never sees
            // this event.
            m_apply();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_apply;
};

// By default this looks up the application's English translation, whose presence alone decides
// currentLanguage.
QTranslator* installedTranslation(const QString& name = kTranslatorName) {
    return qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);
}

// Qt's own texts (standard buttons, the file dialog, edit menus) speak the window's language;
// they are English unless Qt's Chinese translation is installed on the system.
void followWithQtTexts(UiLanguage language) {
    // This runs on every setLanguage call, so it must be repeatable: English removes Qt's Chinese
    // translator if one is there, and Chinese installs one only when none is installed yet.
    QTranslator* installed = installedTranslation(kQtTranslatorName);
    if (language == UiLanguage::English) {
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed;
        }
        return;
    }
    if (installed) {
        return;
    }
    auto* translation = new QTranslator(qApp);
    translation->setObjectName(kQtTranslatorName);
    // If loading fails, the translator is deleted and Qt's own texts stay English while the window
    // is in Chinese.
    if (translation->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translation);
    } else {
        delete translation;
    }
}

void setWidgetCaption(QWidget* widget, const QString& text) {
    // QAbstractButton covers push buttons and check boxes alike; any widget that is not a button,
    // label or group box gets the text as its window title.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        frame->setTitle(text);
    } else {
        widget->setWindowTitle(text);
    }
}

} // namespace

QString uiText(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

void bindText(QWidget* owner, std::function<void()> apply) {
    // The pointer is not kept: the owner holds the binding as its child.
    new TextBinding(owner, std::move(apply));
}

void bindCaption(QWidget* widget, const char* source) {
    // Only the source pointer is captured, so it must live as long as the widget; the marked
    // literals are static.
    bindText(widget, [widget, source] { setWidgetCaption(widget, uiText(source)); });
}

void bindToolTip(QWidget* widget, const char* source) {
    bindText(widget, [widget, source] { widget->setToolTip(uiText(source)); });
}

void bindSpokenName(QWidget* widget, const char* source) {
    bindText(widget, [widget, source] { widget->setAccessibleName(uiText(source)); });
}

UiLanguage currentLanguage() {
    // No translator means Chinese, because every source text is written in Chinese.
    return installedTranslation() ? UiLanguage::English : UiLanguage::Chinese;
}

bool setLanguage(UiLanguage language) {
    if (language == currentLanguage()) {
        // Even with nothing to switch, Qt's own texts are brought in line, which covers the first
        // call at startup.
        followWithQtTexts(language);
        return true;
    }
    // The old translator is found before the new one is installed. If loading the new one fails,
    // false is returned before anything is removed, so the window stays as it was.
    QTranslator* previous = installedTranslation();
    if (language == UiLanguage::English) {
        auto* translation = new QTranslator(qApp);
        translation->setObjectName(kTranslatorName);
        if (!translation->load(QStringLiteral(":/i18n/workbench_en.qm"))) {
            delete translation;
            return false;
        }
        QCoreApplication::installTranslator(translation);
    }
    if (previous) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    followWithQtTexts(language);
    forgetTranslatedReplyLabels();
    // The window changes now, in one go; the notice Qt posted for later would only repeat it.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QCoreApplication::sendEvent(window, &change);
        QCoreApplication::removePostedEvents(window, QEvent::LanguageChange);
    }
    return true;
}

} // namespace torvane
