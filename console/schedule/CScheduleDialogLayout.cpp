// The schedule panel's controls and their layout.

#include "console/schedule/CScheduleBar.h"
#include "console/schedule/CScheduleDialog.h"
#include "console/schedule/CTimeEntry.h"
#include "console/schedule/CUpDownEdit.h"
#include "console/schedule/ScheduleBarGeometry.h"
#include "console/sheet/SheetHelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::console {

namespace {

// The bar's width before it is made a multiple of 24.
constexpr int kBarWidth = 300;

const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QLabel* Label(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

void CScheduleDialog::Build()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(BuildFrequency(), 0, Qt::AlignTop);
    top->addWidget(BuildDays(), 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(BuildSchedule());
    // More room than the panel needs stays below it, not inside its boxes.
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_help = new QPushButton(QStringLiteral("&Help"));
    for (QPushButton* button : {m_ok, m_cancel, m_help})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CScheduleDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CScheduleDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpContext(kHelpContext, this); });
    AddHelpAreas();
}

void CScheduleDialog::AddHelpAreas()
{
    // Only shown controls answer, so the mode's own rows count only in their mode. The boxes
    // come last: they hold the controls above.
    auto* help = new CHelpAreas(this);
    help->Add(m_modeButtons[kOnceADay], 3500);
    help->Add(m_modeButtons[kInterval], 3600);
    help->Add(m_modeButtons[kOnRequest], 3700);
    help->Add(m_atRow, 4500);
    help->Add(m_bar, 3900);
    help->Add(m_startRow, 4000);
    help->Add(m_stopRow, 4100);
    help->Add(m_intervals, 4200);
    help->Add(m_checkNow, 2900);
    help->Add(m_frequencyBox, 3400);
    help->Add(m_scheduleBox, 3800);
    help->Add(m_dayBox, 4300);
}

QGroupBox* CScheduleDialog::BuildFrequency()
{
    m_frequencyBox = new QGroupBox(QStringLiteral("Frequency"));
    auto* column = new QVBoxLayout(m_frequencyBox);
    m_modeGroup = new QButtonGroup(this);
    const QString texts[3] = {QStringLiteral("Once each &day"), QStringLiteral("At selected &intervals"),
                              QStringLiteral("On &request")};
    for (int mode = 0; mode < 3; ++mode) {
        m_modeButtons[mode] = new QRadioButton(texts[mode]);
        m_modeGroup->addButton(m_modeButtons[mode], mode);
        column->addWidget(m_modeButtons[mode]);
    }
    return m_frequencyBox;
}

QGroupBox* CScheduleDialog::BuildDays()
{
    m_dayBox = new QGroupBox(QStringLiteral("Day Selection"));
    auto* grid = new QGridLayout(m_dayBox);
    QWidget* onceSet = new QWidget;
    QWidget* intervalSet = new QWidget;
    auto* onceRow = new QHBoxLayout(onceSet);
    auto* intervalRow = new QHBoxLayout(intervalSet);
    for (int day = 0; day < 7; ++day) {
        m_onceDays[day] = new QCheckBox(QString::fromLatin1(kWeekdays[day]));
        m_intervalDays[day] = new QCheckBox(QString::fromLatin1(kWeekdays[day]));
        onceRow->addWidget(m_onceDays[day]);
        intervalRow->addWidget(m_intervalDays[day]);
    }
    // The two sets share one place: only the chosen mode's set is shown.
    grid->addWidget(onceSet, 0, 0);
    grid->addWidget(intervalSet, 0, 0);
    m_onceWidgets.push_back(onceSet);
    m_intervalWidgets.push_back(intervalSet);
    return m_dayBox;
}

QGroupBox* CScheduleDialog::BuildSchedule()
{
    m_scheduleBox = new QGroupBox(QStringLiteral("Schedule"));
    auto* grid = new QGridLayout(m_scheduleBox);
    m_atRow = new CTimeEntry(m_format, m_scheduleBox);
    m_startRow = new CTimeEntry(m_format, m_scheduleBox);
    m_stopRow = new CTimeEntry(m_format, m_scheduleBox);
    m_intervals = new QComboBox(m_scheduleBox);
    m_allDay = new QPushButton(QStringLiteral("&24 hrs/day"), m_scheduleBox);
    int left = 0;
    m_bar = new CScheduleBar(m_format, bar::SnapWidthTo24(kBarWidth, &left), m_scheduleBox);
    m_bar->setObjectName(QStringLiteral("1004"));
    m_checkNow = new QPushButton(QStringLiteral("Check Mail &Now"), m_scheduleBox);

    QLabel* atLabel = Label(QStringLiteral("Check for E-mail a&t:"), m_atRow->HourEdit());
    QLabel* startLabel = Label(QStringLiteral("&Start:"), m_startRow->HourEdit());
    QLabel* stopLabel = Label(QStringLiteral("Sto&p:"), m_stopRow->HourEdit());
    QLabel* everyLabel = Label(QStringLiteral("Check &every:"), m_intervals);
    grid->addWidget(atLabel, 0, 0);
    grid->addWidget(m_atRow, 0, 1);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(m_startRow, 1, 1);
    grid->addWidget(stopLabel, 2, 0);
    grid->addWidget(m_stopRow, 2, 1);
    grid->addWidget(everyLabel, 3, 0);
    // The list is as wide as its longest entry, not as the page: the bar below keeps its width.
    grid->addWidget(m_intervals, 3, 1, Qt::AlignLeft);
    grid->addWidget(m_allDay, 1, 2);
    grid->addWidget(m_bar, 4, 0, 1, 3);
    grid->addWidget(m_checkNow, 5, 0, 1, 3, Qt::AlignLeft);

    m_onceWidgets.insert(m_onceWidgets.end(), {atLabel, m_atRow});
    m_intervalWidgets.insert(m_intervalWidgets.end(),
                             {m_bar, startLabel, m_startRow, stopLabel, m_stopRow, everyLabel, m_intervals, m_allDay});
    return m_scheduleBox;
}

} // namespace qv::console
