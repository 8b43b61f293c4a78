// The connection tab's controls and their layout.

#include "console/connection/CConnectionTab.h"
#include "console/sheet/SheetHelp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::console {

// The entry list, refilled each time it opens.
class CConnectionTab::EntryCombo : public QComboBox {
public:
    EntryCombo(CConnectionTab* tab, QWidget* parent) : QComboBox(parent), m_tab(tab) {}

    void showPopup() override
    {
        m_tab->EntryListOpened();
        QComboBox::showPopup();
    }

private:
    CConnectionTab* m_tab;
};

namespace {

QLineEdit* SecretEdit(QWidget* parent, const char* id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(CConnectionTab::kMaxPassword);
    return edit;
}

} // namespace

void CConnectionTab::Build()
{
    auto* layout = new QVBoxLayout(this);
    // Plain radio buttons: the tab sets both check marks itself when it shows its state.
    m_lan = new QRadioButton(QStringLiteral("I get my E-mail using a &LAN connection"), this);
    m_modem = new QRadioButton(QStringLiteral("I get my E-mail using a &modem connection"), this);
    for (QRadioButton* button : {m_lan, m_modem})
        button->setAutoExclusive(false);
    layout->addWidget(m_lan);
    layout->addWidget(m_modem);

    m_box = new QGroupBox(QStringLiteral("Dial-&Up Connections"), this);
    auto* grid = new QGridLayout(m_box);
    m_entries = new EntryCombo(this, m_box);
    m_entries->setObjectName("1119");
    m_password = SecretEdit(m_box, "1076");
    m_confirmation = SecretEdit(m_box, "1233");
    m_passwordLabel = new QLabel(QStringLiteral("&Password:"), m_box);
    m_passwordLabel->setBuddy(m_password);
    m_confirmationLabel = new QLabel(QStringLiteral("&Confirmation:"), m_box);
    m_confirmationLabel->setBuddy(m_confirmation);
    grid->addWidget(m_entries, 0, 0, 1, 2);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_confirmationLabel, 2, 0);
    grid->addWidget(m_confirmation, 2, 1);
    layout->addWidget(m_box);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    layout->addStretch(1);
    AddCornerPicture(layout, this);

    connect(m_modem, &QRadioButton::clicked, this, [this] { ModemClicked(); });
    connect(m_lan, &QRadioButton::clicked, this, [this] { LanClicked(); });
    for (QLineEdit* edit : {m_password, m_confirmation})
        connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    connect(m_entries, &QComboBox::activated, this, [this](int index) { EntryChosen(index); });

    auto* help = new CHelpAreas(this);
    help->Add(m_lan, 5900);
    help->Add(m_modem, 6000);
    help->Add(m_entries, 6100);
    help->Add(m_password, 6310);
    help->Add(m_confirmation, 6320);
    help->Add(m_box, 6100); // last: the box holds the fields above
}

} // namespace qv::console
