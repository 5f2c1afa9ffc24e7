// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <utility>

namespace torvane {

// A caption with a run of blanks that a box stands over. The text stays as given, blanks
// included, but the run is drawn as wide as the box: proportional fonts make blanks narrower
// than a box that should fit there.
class BlankRunLabel : public QLabel {
public:
    explicit BlankRunLabel(int boxWidth, QWidget* parent = nullptr);

    // Where the box goes, in the label's coordinates.
    int blankStart() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption before and after its first run of two or more blanks.
    std::pair<QString, QString> parts() const;

    int m_boxWidth;
};

} // namespace torvane
