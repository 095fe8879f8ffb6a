#pragma once
// One row per check: its name, pass / warn / fail, the figure measured, the limits
// it was held to and the notes (the status bits raised, decoded).

#include <QTableWidget>

#include <vector>

#include "checkup/verdicts.h"

namespace kestrel::checkup_ui {

// The localized name of a check and of a grade.
QString checkName(checkup::Check check);
QString gradeText(checkup::Grade grade);

class VerdictTable : public QTableWidget {
    Q_OBJECT
public:
    explicit VerdictTable(QWidget* parent = nullptr);
    void show(const std::vector<checkup::Verdict>& verdicts);
};

}  // namespace kestrel::checkup_ui
