// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ParameterSetDialog.h"

#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "tools/AddressList.h"
#include "tools/SessionPollLink.h"
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/panels/Catalogue.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace torvane {

namespace {

// Row colours: kDifferent marks a value that differs or a drive whose result is not ok, kMissing a
// setting read as null, and kVerified a row confirmed by read-back or a drive whose result is ok.
const QColor kDifferent(255, 226, 140);
const QColor kMissing(255, 190, 190);
const QColor kVerified(200, 238, 200);

// Thin wrapper so the many captions below read as text(...); the lookup in the current language is
// done by uiText each time it is called.
QString text(const char* source) {
    return uiText(source);
}

// A setting's unit in the window's language; files and the command line keep its English name.
QString unitCaption(const QString& unit) {
    // QT_TRANSLATE_NOOP only marks the captions for extraction; they are turned into the window's
    // language by text() when a unit is looked up, so a language change shows on the next call.
    static const struct {
        const char* unit;
        const char* caption;
    } kUnits[] = {
        {"pulses", QT_TRANSLATE_NOOP("Workbench", "脉冲")},
        {"pulses/s", QT_TRANSLATE_NOOP("Workbench", "脉冲/秒")},
        {"feedback pulses", QT_TRANSLATE_NOOP("Workbench", "反馈脉冲数")},
        {"baud", QT_TRANSLATE_NOOP("Workbench", "波特")},
    };
    // Exact, case-sensitive match on the English name; for example "pulses/s" finds its own
    // caption and not the one for "pulses".
    for (const auto& entry : kUnits) {
        if (unit == QLatin1String(entry.unit)) {
            return text(entry.caption);
        }
    }
    // A unit not in the table, including an empty one, is shown unchanged.
    return unit;
}

// A row's name in the window's language: the writing command's log line without its colon,
// with the input number of an IO entry. The file's key stays in the tool tip.
QString settingCaption(const ParameterSetting& setting) {
    // A non-negative inputNumber marks an IO entry; with inputNumber 3 the caption becomes the
    // translated command caption followed by " IN3".
    if (setting.inputNumber >= 0) {
        return QStringLiteral("%1 IN%2")
            .arg(text(QT_TRANSLATE_NOOP("Workbench", "IO取代命令")))
            .arg(setting.inputNumber);
    }
    // Without a send label the row shows the file key itself.
    if (setting.write->sendLabel == nullptr) {
        return setting.key;
    }
    QString caption = text(setting.write->sendLabel);
    // Every trailing ASCII or full-width colon is removed, so a label ending in "：" or in "::"
    // comes out with no colon at all.
    while (caption.endsWith(u':') || caption.endsWith(u'：')) {
        caption.chop(1);
    }
    return caption;
}

// Empty text for a key the set lacks; a key that is present, even with a null value, goes through
// parameterValueText.
QString valueOf(const ParameterSet& set, const QString& key) {
    return set.contains(key) ? parameterValueText(set.value(key)) : QString();
}

} // namespace

ParameterSetDialog::ParameterSetDialog(FrmMain& window, QWidget* parent)
    : QDialog(parent), m_window(window) {
    setObjectName(QStringLiteral("ParameterSetDialog"));
    bindCaption(this, QT_TRANSLATE_NOOP("Workbench", "参数集"));
    m_link = new SessionPollLink(window.session(), this);
    m_transfer = new ParameterTransfer(*m_link, this);
    // Every reply the session decodes is handed to the transfer, which is how the transfer sees
    // answers to the queries it sent through m_link.
    connect(&window.session(), &LinkSession::replyDecoded, this,
            [this](const QByteArray&, const ReplyDecoding&, const Frame& reply) {
                m_transfer->offerReply(reply);
            });

    auto* grid = new QGridLayout(this);
    // Each button made here goes into m_actions, so setBusy disables all of them during a
    // transfer; Stop is built separately so that it stays out of that list.
    auto button = [this](const char* name, const char* caption) {
        auto* made = captioned(new QPushButton, caption);
        made->setObjectName(QString::fromLatin1(name));
        m_actions << made;
        return made;
    };
    auto addressEdit = [](const char* name, const char* spoken, const QString& initial) {
        auto* edit = new QLineEdit(initial);
        edit->setObjectName(QString::fromLatin1(name));
        bindSpokenName(edit, spoken);
        return edit;
    };
    // The read field and the write list both start from the main window's Text23 text; the compare
    // field starts empty.
    const QString current = window.control<QLineEdit>(QStringLiteral("Text23"))->text();

    m_firstAddress =
        addressEdit("ParamsAddress", QT_TRANSLATE_NOOP("Workbench", "读取地址(Hex)"), current);
    grid->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "驱动器地址(Hex)：")), 0,
                    0);
    grid->addWidget(m_firstAddress, 0, 1);
    auto* read = button("ParamsRead", QT_TRANSLATE_NOOP("Workbench", "读取"));
    auto* open = button("ParamsOpen", QT_TRANSLATE_NOOP("Workbench", "打开…"));
    auto* save = button("ParamsSave", QT_TRANSLATE_NOOP("Workbench", "保存…"));
    grid->addWidget(read, 0, 2);
    grid->addWidget(open, 0, 3);
    grid->addWidget(save, 0, 4);

    m_secondAddress =
        addressEdit("ParamsCompareAddress", QT_TRANSLATE_NOOP("Workbench", "比较地址(Hex)"), {});
    grid->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "比较对象地址(Hex)：")), 1,
                    0);
    grid->addWidget(m_secondAddress, 1, 1);
    auto* readSecondButton =
        button("ParamsCompareRead", QT_TRANSLATE_NOOP("Workbench", "读取并比较"));
    auto* openSecondButton =
        button("ParamsCompareOpen", QT_TRANSLATE_NOOP("Workbench", "打开文件比较…"));
    grid->addWidget(readSecondButton, 1, 2);
    grid->addWidget(openSecondButton, 1, 3, 1, 2);

    m_writeAddresses =
        addressEdit("ParamsWriteAddresses", QT_TRANSLATE_NOOP("Workbench", "写入地址表"), current);
    bindToolTip(m_writeAddresses,
                QT_TRANSLATE_NOOP("Workbench", "16进制地址或范围，以逗号分隔，如 1-8,C"));
    grid->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "写入地址表(Hex)：")), 2,
                    0);
    grid->addWidget(m_writeAddresses, 2, 1);
    // Read-back is on by default; its state is taken at each write and passed to
    // ParameterTransfer::write.
    m_verify = captioned(new QCheckBox, QT_TRANSLATE_NOOP("Workbench", "读回核对"));
    m_verify->setObjectName(QStringLiteral("ParamsVerify"));
    m_verify->setChecked(true);
    auto* write = button("ParamsWrite", QT_TRANSLATE_NOOP("Workbench", "写入"));
    m_stop = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "停止"));
    m_stop->setObjectName(QStringLiteral("ParamsStop"));
    // Stop starts disabled and is enabled by setBusy(true) only while a transfer runs.
    m_stop->setEnabled(false);
    grid->addWidget(m_verify, 2, 2);
    grid->addWidget(write, 2, 3);
    grid->addWidget(m_stop, 2, 4);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ParamsProgress"));
    m_progress->setValue(0);
    grid->addWidget(m_progress, 3, 0, 1, 5);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("ParamsStatus"));
    m_status->setWordWrap(true);
    // The status is held as a function, not as text, so it can be produced again in the current
    // language; until the first showStatus it yields empty text.
    m_statusText = [] { return QString(); };
    // The binding sets the label by calling m_statusText, so whenever it runs it uses whichever
    // status function showStatus stored last.
    bindText(m_status, [this] { m_status->setText(m_statusText()); });
    grid->addWidget(m_status, 4, 0, 1, 5);

    buildTable();
    grid->addWidget(m_table, 5, 0, 1, 5);
    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("ParamsResults"));
    m_results->setMaximumHeight(120);
    grid->addWidget(m_results, 6, 0, 1, 5);
    // Only the table row takes extra height when the dialog grows; the results list is capped at
    // 120 pixels.
    grid->setRowStretch(5, 1);
    resize(720, 640);

    connect(read, &QPushButton::clicked, this, &ParameterSetDialog::readFirst);
    connect(readSecondButton, &QPushButton::clicked, this, &ParameterSetDialog::readSecond);
    connect(write, &QPushButton::clicked, this, &ParameterSetDialog::writeSet);
    // Stop goes straight to the transfer's cancel without passing through the dialog.
    connect(m_stop, &QPushButton::clicked, m_transfer, &ParameterTransfer::cancel);
    const QString filter = QStringLiteral("JSON (*.json)");
    // An empty path means the file dialog was cancelled, and nothing changes; the same holds for
    // the compare and save buttons below.
    connect(open, &QPushButton::clicked, this, [this, filter] {
        const QString path = QFileDialog::getOpenFileName(this, {}, {}, filter);
        if (!path.isEmpty()) {
            openFirst(path);
        }
    });
    connect(openSecondButton, &QPushButton::clicked, this, [this, filter] {
        const QString path = QFileDialog::getOpenFileName(this, {}, {}, filter);
        if (!path.isEmpty()) {
            openSecond(path);
        }
    });
    connect(save, &QPushButton::clicked, this, [this, filter] {
        const QString path = QFileDialog::getSaveFileName(this, {}, {}, filter);
        if (!path.isEmpty()) {
            saveFirst(path);
        }
    });
    connect(m_transfer, &ParameterTransfer::valueRead, this, &ParameterSetDialog::onValueRead);
    connect(m_transfer, &ParameterTransfer::readFinished, this,
            &ParameterSetDialog::onReadFinished);
    connect(m_transfer, &ParameterTransfer::driveWritten, this,
            &ParameterSetDialog::onDriveWritten);
    connect(m_transfer, &ParameterTransfer::finished, this, &ParameterSetDialog::onFinished);
    // The range is reset at every step from the transfer's total, so one bar serves both a single
    // read and a write to many drives.
    connect(m_transfer, &ParameterTransfer::progressed, this, [this](int done, int total) {
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    });
}

// One row per entry of parameterSettings(), in its order, with five columns in the order of
// Column; rowOf depends on this order, and every cell gets an item so that setCell and markRow
// never find a missing one.
void ParameterSetDialog::buildTable() {
    const QList<ParameterSetting>& settings = parameterSettings();
    m_table = new QTableWidget(int(settings.size()), 5);
    m_table->setObjectName(QStringLiteral("ParamsTable"));
    bindText(m_table, [this] {
        m_table->setHorizontalHeaderLabels({text(QT_TRANSLATE_NOOP("Workbench", "设置")),
                                            text(QT_TRANSLATE_NOOP("Workbench", "单位")),
                                            text(QT_TRANSLATE_NOOP("Workbench", "参数集")),
                                            text(QT_TRANSLATE_NOOP("Workbench", "比较/读回")),
                                            text(QT_TRANSLATE_NOOP("Workbench", "状态"))});
    });
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    for (int row = 0; row < settings.size(); ++row) {
        const ParameterSetting& setting = settings[row];
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem;
            // Only a write-only value is typed here: the others come from a drive or a file.
            if (!(setting.writeOnly() && column == int(Column::First))) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            m_table->setItem(row, column, item);
        }
        // The Key cell's text is a translated caption, so the file key is kept in Qt::UserRole and
        // in the tool tip.
        QTableWidgetItem* name = m_table->item(row, int(Column::Key));
        name->setData(Qt::UserRole, setting.key);
        name->setToolTip(setting.key);
        // These lambdas keep a reference into the list returned by parameterSettings(), so that
        // list must stay alive and unchanged while the table exists.
        bindText(m_table, [name, &setting] { name->setText(settingCaption(setting)); });
        bindText(m_table, [this, row, &setting] {
            setCell(row, Column::Unit, unitCaption(setting.unit()));
        });
        // Write-only rows get a fixed state caption and a tool tip on their editable cell, both
        // rebuilt with the language.
        if (setting.writeOnly()) {
            bindText(m_table, [this, row] {
                setCell(row, Column::State, text(QT_TRANSLATE_NOOP("Workbench", "只写")));
                m_table->item(row, int(Column::First))
                    ->setToolTip(text(QT_TRANSLATE_NOOP("Workbench", "只写：填入数值才写入")));
            });
        }
    }
    m_table->resizeColumnToContents(int(Column::Key));
}

// Linear search over the settings; an unknown key gives -1.
int ParameterSetDialog::rowOf(const QString& key) const {
    const QList<ParameterSetting>& settings = parameterSettings();
    for (int row = 0; row < settings.size(); ++row) {
        if (settings[row].key == key) {
            return row;
        }
    }
    return -1;
}

// Relies on buildTable having created an item for every cell.
void ParameterSetDialog::setCell(int row, Column column, const QString& value) {
    m_table->item(row, int(column))->setText(value);
}

// Clearing First keeps the values typed into write-only rows; clearing any other column also
// resets every row's colour and puts back the state caption of write-only rows, or empty text for
// the rest.
void ParameterSetDialog::clearColumn(Column column) {
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (!(column == Column::First && parameterSettings()[row].writeOnly())) {
            setCell(row, column, {});
        }
        if (column != Column::First) {
            markRow(row, QColor(),
                    parameterSettings()[row].writeOnly()
                        ? text(QT_TRANSLATE_NOOP("Workbench", "只写"))
                        : QString());
        }
    }
}

// An invalid QColor, as passed by clearColumn, sets the default brush and so removes the
// background.
void ParameterSetDialog::markRow(int row, const QColor& colour, const QString& state) {
    for (int column = 0; column < 5; ++column) {
        m_table->item(row, column)->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
    }
    setCell(row, Column::State, state);
}

// A write-only row changes only when the set holds a value for it, so text the user typed survives
// loading a set without that key; every other row is overwritten, with empty text when the set
// lacks the key.
void ParameterSetDialog::showFirst() {
    for (const ParameterSetting& setting : parameterSettings()) {
        const int row = rowOf(setting.key);
        if (setting.writeOnly()) {
            if (m_first.contains(setting.key)) {
                setCell(row, Column::First, parameterValueText(m_first.value(setting.key)));
            }
            continue;
        }
        setCell(row, Column::First, valueOf(m_first, setting.key));
        // A gap is a key that is present but null, i.e. one read without a reply; a key that is
        // simply absent is shown empty and unmarked.
        const bool gap = m_first.contains(setting.key) && m_first.value(setting.key).isNull();
        markRow(row, gap ? kMissing : QColor(),
                gap ? text(QT_TRANSLATE_NOOP("Workbench", "无应答")) : QString());
    }
}

// Nothing is drawn without a second set, or when a typed write-only value fails its check
// (setToWrite has then already set the status); the comparison uses the set that would be written,
// typed values included.
void ParameterSetDialog::showComparison() {
    if (!m_second) {
        return;
    }
    const std::optional<ParameterSet> first = setToWrite();
    if (!first) {
        return;
    }
    QStringList differing;
    for (const ParameterDifference& difference : compareParameterSets(*first, *m_second)) {
        differing << difference.key;
    }
    // A row that neither differs nor has a non-write-only value in both sets keeps whatever
    // marking it had before.
    for (const ParameterSetting& setting : parameterSettings()) {
        const int row = rowOf(setting.key);
        setCell(row, Column::Second, valueOf(*m_second, setting.key));
        if (differing.contains(setting.key)) {
            markRow(row, kDifferent, text(QT_TRANSLATE_NOOP("Workbench", "不同")));
        } else if (!setting.writeOnly() && first->contains(setting.key) &&
                   m_second->contains(setting.key)) {
            markRow(row, QColor(), text(QT_TRANSLATE_NOOP("Workbench", "相同")));
        }
    }
    // The count is captured by value so the status can be rebuilt later; with 3 differing keys the
    // text takes 3 for %1.
    const auto count = differing.size();
    showStatus([count] {
        return count == 0 ? text(QT_TRANSLATE_NOOP("Workbench", "两者相同"))
                          : text(QT_TRANSLATE_NOOP("Workbench", "%1 项不同")).arg(count);
    });
}

// Starts from a copy of m_first; each write-only row's trimmed text replaces the set's value, and
// an empty cell removes the key even when the opened file held one.
std::optional<ParameterSet> ParameterSetDialog::setToWrite() {
    ParameterSet set = m_first;
    for (const ParameterSetting& setting : parameterSettings()) {
        if (!setting.writeOnly()) {
            continue;
        }
        const QString typed =
            m_table->item(rowOf(setting.key), int(Column::First))->text().trimmed();
        if (typed.isEmpty()) {
            set.remove(setting.key);
            continue;
        }
        bool ok = false;
        // "12" parses to 12 and is checked as a number; text that is not a whole number is checked
        // as a string, so checkValue can report what is wrong with it.
        const qint64 number = typed.toLongLong(&ok);
        const QString wrong =
            ok ? setting.checkValue(QJsonValue(number)) : setting.checkValue(QJsonValue(typed));
        if (!wrong.isEmpty()) {
            const QString key = setting.key;
            showStatus([key, wrong] { return QStringLiteral("%1: %2").arg(key, wrong); });
            // The first write-only value that fails its check stops the loop and leaves its key
            // and reason in the status.
            return std::nullopt;
        }
        set.setValue(setting.key, number);
    }
    return set;
}

// On a load failure only the status changes; on success the comparison set and its column are
// dropped, because they were measured against the old first set.
bool ParameterSetDialog::openFirst(const QString& path) {
    QString problem;
    const auto set = ParameterSet::load(path, &problem);
    if (!set) {
        showStatus([problem] { return problem; });
        return false;
    }
    m_first = *set;
    clearColumn(Column::Second);
    m_second.reset();
    showFirst();
    // Unknown keys are only reported in the status here.
    const QStringList unknown = set->unknownKeys();
    showStatus([path, unknown] {
        QString line = text(QT_TRANSLATE_NOOP("Workbench", "已打开 %1")).arg(path);
        if (!unknown.isEmpty()) {
            line += u'\n' + text(QT_TRANSLATE_NOOP("Workbench", "未知的键（保留，不写入）：%1"))
                                .arg(unknown.join(QStringLiteral(", ")));
        }
        return line;
    });
    return true;
}

// Saves the set that would be written, typed write-only values included; an invalid typed value
// stops the save, and its reason is already in the status.
bool ParameterSetDialog::saveFirst(const QString& path) {
    const std::optional<ParameterSet> set = setToWrite();
    if (!set) {
        return false;
    }
    QString problem;
    if (!set->save(path, &problem)) {
        showStatus([problem] { return problem; });
        return false;
    }
    showStatus([path] { return text(QT_TRANSLATE_NOOP("Workbench", "已保存到 %1")).arg(path); });
    return true;
}

// The first set stays as it is; only the second is replaced and compared.
bool ParameterSetDialog::openSecond(const QString& path) {
    QString problem;
    const auto set = ParameterSet::load(path, &problem);
    if (!set) {
        showStatus([problem] { return problem; });
        return false;
    }
    m_second = *set;
    showComparison();
    return true;
}

// A bad address or a read the transfer refuses leaves the table and sets untouched and shows only
// the problem; columns are cleared only once the read has started.
void ParameterSetDialog::startRead(QLineEdit* address, Target target) {
    const AddressReading reading = readDeviceAddress(address->text());
    if (!reading.address) {
        const QString problem = reading.problem;
        showStatus([problem] { return problem; });
        return;
    }
    if (!m_transfer->read(*reading.address)) {
        const QString problem = m_transfer->problem();
        showStatus([problem] { return problem; });
        return;
    }
    m_target = target;
    // Reading a new first set also drops the comparison, which would refer to the old one.
    clearColumn(target == Target::First ? Column::First : Column::Second);
    if (target == Target::First) {
        clearColumn(Column::Second);
        m_second.reset();
    }
    const quint8 drive = *reading.address;
    showStatus([drive] {
        return text(QT_TRANSLATE_NOOP("Workbench", "正在读取驱动器 %1…")).arg(hexByte(drive));
    });
    setBusy(true);
}

void ParameterSetDialog::readFirst() {
    startRead(m_firstAddress, Target::First);
}

void ParameterSetDialog::readSecond() {
    startRead(m_secondAddress, Target::Second);
}

// The address list is parsed first; setToWrite runs only for a valid list, so a bad list's problem
// is the one shown, while an invalid typed value has already set its own status.
void ParameterSetDialog::writeSet() {
    QString problem;
    const auto addresses = parseAddressList(m_writeAddresses->text(), &problem);
    const std::optional<ParameterSet> set = addresses ? setToWrite() : std::nullopt;
    if (!addresses) {
        showStatus([problem] { return problem; });
        return;
    }
    if (!set) {
        return;
    }
    if (!m_transfer->write(*addresses, *set, m_verify->isChecked())) {
        const QString why = m_transfer->problem();
        showStatus([why] { return why; });
        return;
    }
    // Counters, the results list and the Second column are reset only after the transfer has
    // accepted the write.
    m_target = Target::Write;
    m_failedDrives = 0;
    m_results->clear();
    m_second.reset();
    clearColumn(Column::Second);
    const auto count = addresses->size();
    showStatus([count] {
        return text(QT_TRANSLATE_NOOP("Workbench", "正在写入 %1 台驱动器…")).arg(count);
    });
    setBusy(true);
}

// The drive address is ignored; a value goes to First only while reading the first set, and to
// Second for any other target; a null value marks the row as not answering.
void ParameterSetDialog::onValueRead(quint8, const QString& key, const QJsonValue& value) {
    const int row = rowOf(key);
    const Column column = m_target == Target::First ? Column::First : Column::Second;
    setCell(row, column, parameterValueText(value));
    if (value.isNull()) {
        markRow(row, kMissing, text(QT_TRANSLATE_NOOP("Workbench", "无应答")));
    }
}

// For the first set the cells were already filled value by value in onValueRead, so only m_first
// and the status change; for the second set the comparison is drawn; for any other target nothing
// happens.
void ParameterSetDialog::onReadFinished(const ParameterSet& set) {
    if (m_target == Target::First) {
        m_first = set;
        const auto gaps = set.missing().size();
        const quint8 drive = quint8(set.address);
        showStatus([drive, gaps] {
            return text(QT_TRANSLATE_NOOP("Workbench", "已读取驱动器 %1，%2 项无应答"))
                .arg(hexByte(drive))
                .arg(gaps);
        });
    } else if (m_target == Target::Second) {
        m_second = set;
        showComparison();
    }
}

// The line is chosen in this order: cancelled, stopped at a key (refused or unanswered), written
// without read-back, read-back equal, read-back with differences.
void ParameterSetDialog::onDriveWritten(const DriveWriteResult& result) {
    const QString drive = hexByte(result.address);
    QString line;
    if (result.cancelled) {
        line = text(QT_TRANSLATE_NOOP("Workbench", "驱动器 %1：已写入 %2 项后停止"))
                   .arg(drive)
                   .arg(result.written.size());
    } else if (!result.stoppedAt.isEmpty()) {
        line =
            text(result.refused ? QT_TRANSLATE_NOOP("Workbench",
                                                    "驱动器 %1：已写入 %2 项，%3 被拒绝，其后未写")
                                : QT_TRANSLATE_NOOP("Workbench",
                                                    "驱动器 %1：已写入 %2 项，%3 无应答，其后未写"))
                .arg(drive)
                .arg(result.written.size())
                .arg(result.stoppedAt);
    } else if (!result.verifyAsked) {
        line = text(QT_TRANSLATE_NOOP("Workbench", "驱动器 %1：已写入 %2 项（未核对）"))
                   .arg(drive)
                   .arg(result.written.size());
    } else if (result.differences.isEmpty()) {
        line = text(QT_TRANSLATE_NOOP("Workbench", "驱动器 %1：已写入 %2 项，读回核对一致"))
                   .arg(drive)
                   .arg(result.written.size());
    } else {
        line = text(QT_TRANSLATE_NOOP("Workbench", "驱动器 %1：已写入 %2 项，读回核对有 %3 项不同"))
                   .arg(drive)
                   .arg(result.written.size())
                   .arg(result.differences.size());
    }
    // Counts drives whose result is not ok; onFinished reports it against the number of lines in
    // the results list.
    m_failedDrives += result.ok() ? 0 : 1;
    auto* item = new QListWidgetItem(line, m_results);
    // Each results line keeps its drive address in Qt::UserRole.
    item->setData(Qt::UserRole, int(result.address));
    item->setBackground(result.ok() ? kVerified : kDifferent);
    // For a failed drive that took some values, the tool tip lists the keys written, separated by
    // spaces.
    if (!result.written.isEmpty() && !result.ok()) {
        item->setToolTip(result.written.join(u' '));
    }
    // The table shows what this drive holds now.
    if (result.verifyAsked && result.stoppedAt.isEmpty() && !result.cancelled) {
        QStringList differing;
        for (const ParameterDifference& difference : result.differences) {
            differing << difference.key;
        }
        for (const ParameterSetting& setting : parameterSettings()) {
            if (setting.writeOnly()) {
                continue;
            }
            const int row = rowOf(setting.key);
            setCell(row, Column::Second, valueOf(result.readBack, setting.key));
            if (differing.contains(setting.key)) {
                markRow(row, kDifferent, text(QT_TRANSLATE_NOOP("Workbench", "不同")));
            } else if (ParameterTransfer::keysToWrite(m_first).contains(setting.key)) {
                markRow(row, kVerified, text(QT_TRANSLATE_NOOP("Workbench", "已核对")));
            }
        }
    }
}

// For a write the drive count is the number of lines in the results list, one per driveWritten; a
// read that ends without cancelling keeps the status set by onReadFinished.
void ParameterSetDialog::onFinished(bool cancelled) {
    setBusy(false);
    if (m_target == Target::Write) {
        const int failed = m_failedDrives;
        const int drives = m_results->count();
        showStatus([drives, failed, cancelled] {
            return (cancelled ? text(QT_TRANSLATE_NOOP("Workbench", "已停止。")) : QString()) +
                   text(QT_TRANSLATE_NOOP("Workbench", "%1 台驱动器中 %2 台失败"))
                       .arg(drives)
                       .arg(failed);
        });
    } else if (cancelled) {
        showStatus([] { return text(QT_TRANSLATE_NOOP("Workbench", "已停止")); });
    }
    // Resetting the target means later stray signals fill no column as First.
    m_target = Target::None;
}

void ParameterSetDialog::setBusy(bool busy) {
    for (QPushButton* action : m_actions) {
        action->setEnabled(!busy);
    }
    m_stop->setEnabled(busy);
}

// The function is stored for later rebuilds and also evaluated once now, so the label changes at
// once.
void ParameterSetDialog::showStatus(std::function<QString()> status) {
    m_statusText = std::move(status);
    m_status->setText(m_statusText());
}

void ParameterSetDialog::reject() {
    // Closing stops a transfer: nothing goes on in a window no one sees.
    m_transfer->cancel();
    QDialog::reject();
}

} // namespace torvane
