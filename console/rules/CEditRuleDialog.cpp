#include "console/rules/CEditRuleDialog.h"

#include "console/FieldWidth.h"
#include "console/rules/RuleSummary.h"
#include "console/rules/RulesStrings.h"
#include "console/sheet/SheetHelp.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CRegPublication.h"
#include "platform/resources/Resources.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::console {

namespace {

constexpr int kHelpContext = 9900;
// Subject and body logic: 3 contains the keyword (ignoring case), 1 always true.
constexpr unsigned long kContains = 3;
constexpr unsigned long kAlways = 1;

bool g_open = false;

std::string Stored(const QString& text)
{
    return text.toStdString();
}

} // namespace

CRegPublication* CEditRuleDialog::NewInstruction(QWidget* owner)
{
    CRegPublication* instruction = nullptr;
    CRegPubIter make(&instruction);
    if (!instruction)
        return nullptr;
    if (Run(owner, instruction, true))
        return instruction;
    instruction->Destroy();
    return nullptr;
}

bool CEditRuleDialog::Run(QWidget* owner, CRegPublication* instruction, bool isNew)
{
    if (g_open)
        return false;
    g_open = true;
    CEditRuleDialog dialog(owner, instruction, isNew);
    const bool ok = dialog.exec() == QDialog::Accepted;
    g_open = false;
    return ok;
}

bool CEditRuleDialog::IsOpen()
{
    return g_open;
}

CEditRuleDialog::CEditRuleDialog(QWidget* owner, CRegPublication* instruction, bool isNew)
    : QDialog(owner), m_instruction(instruction), m_isNew(isNew)
{
    Build();
    setWindowTitle(isNew ? RulesText(kStrNewInstruction) : QStringLiteral("Edit Printing Instruction"));
    m_sender->setText(QString::fromStdString(instruction->GetSenderCStr()));
    m_subject->setText(QString::fromStdString(instruction->GetSubjectKeywordCStr()));
    m_body->setText(QString::fromStdString(instruction->GetBodyKeywordCStr()));
    m_summary->setText(RuleSummary(ReadField(m_sender), ReadField(m_subject), ReadField(m_body)));
    m_changed = false;
    m_sender->setFocus();
}

void CEditRuleDialog::Build()
{
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Printing Instruction"), this);
    auto* form = new QFormLayout(box);
    m_sender = new QLineEdit(box);
    m_subject = new QLineEdit(box);
    m_body = new QLineEdit(box);
    m_sender->setObjectName("1002");
    m_subject->setObjectName("1033");
    m_body->setObjectName("1035");
    form->addRow(QStringLiteral("Print all E-mail &from:"), m_sender);
    form->addRow(QStringLiteral("where the &Subject contains:"), m_subject);
    form->addRow(QStringLiteral("and the &Body contains:"), m_body);
    for (QLineEdit* edit : {m_sender, m_subject, m_body})
        FitOrdinaryAddress(edit);
    m_summary = new QLabel(box);
    m_summary->setObjectName("1203");
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->installEventFilter(this);
    // The summary wraps within the width the fields give: a long sender being typed does not
    // widen the dialog.
    QSizePolicy wrapped(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapped.setHeightForWidth(true);
    m_summary->setSizePolicy(wrapped);
    form->addRow(m_summary);
    layout->addWidget(box);
    // A taller dialog gives its room below the box, not between the rows.
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditRuleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEditRuleDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpContext(kHelpContext, this); });
    for (QLineEdit* edit : {m_sender, m_subject, m_body})
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });

    auto* help = new CHelpAreas(this);
    help->Add(m_sender, 2200);
    help->Add(m_subject, 2300);
    help->Add(m_body, 2400);
    help->Add(box, 2000); // last: the box holds the rows above
}

QString CEditRuleDialog::ReadField(const QLineEdit* edit)
{
    const QString text = edit->text();
    if (text.startsWith(QLatin1Char(' ')) && text.trimmed().isEmpty())
        return QString();
    return text;
}

void CEditRuleDialog::Changed()
{
    m_summary->setText(RuleSummary(ReadField(m_sender), ReadField(m_subject), ReadField(m_body)));
    m_changed = true;
    FitSummary();
}

// A summary that wraps to more lines makes the dialog taller, never wider: the label asks for the
// height of its lines at the width it has, and the layout grows the dialog to it.
void CEditRuleDialog::FitSummary()
{
    const int needed = m_summary->heightForWidth(m_summary->width());
    if (needed > 0 && needed != m_summary->minimumHeight())
        m_summary->setMinimumHeight(needed);
}

bool CEditRuleDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A wider summary wraps to fewer lines, a narrower one to more.
    if (watched == m_summary && event->type() == QEvent::Resize)
        FitSummary();
    return QDialog::eventFilter(watched, event);
}

bool CEditRuleDialog::FitsOrTell(QLineEdit* edit, unsigned messageId, const char* name)
{
    const QString field = ReadField(edit);
    QString text;
    if (field.toUcs4().size() > kMaxText) {
        // "less than" the first length refused: kMaxText characters are taken.
        text = RulesText(messageId).replace(QStringLiteral("%d"), QString::number(kMaxText + 1));
    } else if (Stored(field).size() > CRegPublication::kMaxTextBytes) {
        // Letters beyond ASCII take more than one byte each: the message says why fewer than
        // kMaxText of them fit, and how many of those typed do.
        qsizetype fit = 0, bytes = 0;
        for (const char32_t c : field.toUcs4()) {
            bytes += QString::fromUcs4(&c, 1).toUtf8().size();
            if (bytes > static_cast<qsizetype>(CRegPublication::kMaxTextBytes))
                break;
            ++fit;
        }
        text = QStringLiteral("%1 is too long to be stored: the store holds %2 bytes, and a letter such as \"\u00e9\" "
                              "takes two of them, one such as \"\u20ac\" three. Of its %3 characters, the first %4 "
                              "fit.")
                   .arg(QString::fromLatin1(name))
                   .arg(CRegPublication::kMaxTextBytes)
                   .arg(field.toUcs4().size())
                   .arg(fit);
    } else {
        return true;
    }
    MessageBoxA(nullptr, text.toStdString().c_str(), RulesText(kStrEditCaption).toStdString().c_str(), MB_OK);
    edit->setFocus();
    return false;
}

void CEditRuleDialog::accept()
{
    if (!m_changed) {
        reject();
        return;
    }
    if (!FitsOrTell(m_sender, kStrSenderTooLong, "Sender") ||
        !FitsOrTell(m_subject, kStrSubjectTooLong, "Subject search phrase") ||
        !FitsOrTell(m_body, kStrBodyTooLong, "Body search phrase"))
        return;
    const std::string sender = Stored(ReadField(m_sender));
    const std::string subject = Stored(ReadField(m_subject));
    const std::string body = Stored(ReadField(m_body));
    m_instruction->SetType(1);
    m_instruction->SetSender(sender.c_str());
    m_instruction->SetSubjectLogic(subject.empty() ? kAlways : kContains);
    m_instruction->SetSubjectKeyword(subject.c_str());
    m_instruction->SetUserID(1);
    m_instruction->SetBodyLogic(body.empty() ? kAlways : kContains);
    m_instruction->SetBodyKeyword(body.c_str());
    m_instruction->SetActive(true);
    QDialog::accept();
}

} // namespace qv::console
