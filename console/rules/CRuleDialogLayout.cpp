// The printing-instruction page's controls and their layout.

#include "console/CCheckListBoxEx.h"
#include "console/rules/CRuleDialog.h"
#include "console/sheet/SheetHelp.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::console {

void CRuleDialog::Build()
{
    auto* layout = new QVBoxLayout(this);
    auto* printBox = new QGroupBox(QStringLiteral("Automatically Print Messages"), this);
    auto* radios = new QVBoxLayout(printBox);
    m_printAll = new QRadioButton(QStringLiteral("&Print all incoming messages"), printBox);
    m_onlyMatching = new QRadioButton(QStringLiteral("Print &only messages that match instructions"), printBox);
    m_dontPrint = new QRadioButton(QStringLiteral("Don'&t print"), printBox);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {m_printAll, m_onlyMatching, m_dontPrint}) {
        radios->addWidget(button);
        group->addButton(button);
        connect(button, &QRadioButton::clicked, this, [this, button] { ChoiceClicked(button); });
    }
    layout->addWidget(printBox);

    m_group = new QGroupBox(QStringLiteral("Printing Instructions"), this);
    auto* inside = new QGridLayout(m_group);
    m_list = new CCheckListBoxEx(m_group);
    m_list->setObjectName("1019");
    m_list->SetSorted(true);
    m_list->SetCheckStyle(CCheckListBoxEx::kAutoCheckBox);
    m_list->OnCheckChanged([this](int) {
        if (!m_busy)
            MarkModified();
    });
    m_list->viewport()->installEventFilter(this);
    inside->addWidget(m_list, 0, 0, 1, 3);
    m_add = new QPushButton(QStringLiteral("Add &Instruction..."), m_group);
    m_edit = new QPushButton(QStringLiteral("&Edit Instruction..."), m_group);
    m_delete = new QPushButton(QStringLiteral("&Delete Instruction..."), m_group);
    inside->addWidget(m_add, 1, 0);
    inside->addWidget(m_edit, 1, 1);
    inside->addWidget(m_delete, 1, 2);
    connect(m_add, &QPushButton::clicked, this, [this] { Add(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Delete(); });
    layout->addWidget(m_group, 1);
    // Where the instructions are hidden, the room below the choice stays empty.
    layout->addStretch();
    AddCornerPicture(layout, this);

    auto* help = new CHelpAreas(this);
    help->Add(m_printAll, 1100);
    help->Add(m_onlyMatching, 1200);
    help->Add(m_dontPrint, 1300);
    help->Add(m_list, 1400);
    help->Add(m_add, 1600);
    help->Add(m_edit, 1700);
    help->Add(m_delete, 1800);
    help->Add(printBox, 1000); // last: the box holds the buttons above
}

} // namespace qv::console
