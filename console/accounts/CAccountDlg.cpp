#include "console/accounts/CAccountDlg.h"

#include "console/ConsoleStrings.h"
#include "console/accounts/AccountStrings.h"
#include "console/accounts/CServiceMap.h"
#include "console/sheet/SheetHelp.h"
#include "platform/resources/Resources.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cctype>

#include <strings.h>

namespace qv::console {

namespace {

constexpr int kUrlRole = Qt::UserRole;

bool SameText(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

QLineEdit* MakeEdit(QWidget* parent, int id, int limit, const std::string& text, bool secret)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(QString::number(id));
    if (limit > 0)
        edit->setMaxLength(limit);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

CAccountDlg::CAccountDlg(AccountCopy* copy, CServiceMap* store, QWidget* parent)
    : QDialog(parent), m_copy(copy), m_store(store), m_originalService(copy->serviceName),
      m_originalServer(copy->entry.serverName), m_originalName(copy->entry.record.GetName())
{
    setWindowTitle(QStringLiteral("Edit Account"));
    BuildControls();
    Initialise();
}

CAccountDlg::~CAccountDlg() = default;

void CAccountDlg::BuildControls()
{
    const CAccountEntry& entry = m_copy->entry;
    m_services = new QListWidget(this);
    m_services->setObjectName(QString::number(kServices));
    m_server = MakeEdit(this, kServer, kServerLimit, entry.serverName, false);
    m_account = MakeEdit(this, kAccount, 0, entry.record.GetName(), false);
    m_password = MakeEdit(this, kPassword, 0, entry.record.GetPassword(), true);
    m_confirm = MakeEdit(this, kConfirm, 0, entry.record.GetPassword(), true);

    auto* buttons = new QDialogButtonBox(this);
    // OK is the default button (Enter): Alt+O belongs to "Confirm Password".
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kHelp));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAccountDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAccountDlg::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpContext(kHelpContext, this); });

    auto* grid = new QGridLayout(this);
    const std::pair<const char*, QWidget*> rows[] = {
        {"&Services:", m_services}, {"Server &Name:", m_server},        {"&Account Name:", m_account},
        {"&Password:", m_password}, {"C&onfirm Password:", m_confirm},
    };
    int row = 0;
    for (const auto& [label, widget] : rows) {
        auto* text = new QLabel(QString::fromLatin1(label), this);
        text->setBuddy(widget);
        grid->addWidget(text, row, 0);
        grid->addWidget(widget, row++, 1);
    }
    // How a switched-off account comes back: the user mends it here, and OK switches it on.
    m_switchedOffNote = new QLabel(this);
    m_switchedOffNote->setObjectName(QStringLiteral("SwitchedOffNote"));
    m_switchedOffNote->setWordWrap(true);
    m_switchedOffNote->setText(QString::fromStdString(
        FormatAccountText(kTextSwitchedOffEdit, std::to_string(entry.record.GetFailureCount()))));
    m_switchedOffNote->hide();
    grid->addWidget(m_switchedOffNote, row++, 0, 1, 2);
    m_keepNote = new QLabel(QString::fromLatin1(kTextPloverKeepsMail), this);
    m_keepNote->setObjectName(QStringLiteral("PloverKeepsMailNote"));
    m_keepNote->setWordWrap(true);
    m_keepNote->hide();
    grid->addWidget(m_keepNote, row++, 0, 1, 2);
    grid->addWidget(buttons, row, 0, 1, 2);

    for (QLineEdit* edit : {m_server, m_account, m_password, m_confirm})
        connect(edit, &QLineEdit::textChanged, this, &CAccountDlg::OnEdited);
    connect(m_services, &QListWidget::currentRowChanged, this, &CAccountDlg::OnServiceSelected);
}

void CAccountDlg::Initialise()
{
    m_initialising = true;
    FillServices();
    const int selected = InitialService();
    m_services->setCurrentRow(selected);
    if (selected >= 0)
        m_copy->serviceName = m_store->Services()[static_cast<std::size_t>(selected)].name;
    if (IsAddForm()) {
        setWindowTitle(QString::fromLatin1(kTextAddAccountCaption));
        m_services->setEnabled(true);
        OnServiceSelected();
    } else {
        m_switchedOffNote->setVisible(m_copy->entry.IsSwitchedOff());
        m_services->setEnabled(false);
        const bool hasUrl = selected >= 0 && !m_store->Services()[static_cast<std::size_t>(selected)].url.empty();
        m_server->setEnabled(!hasUrl);
        m_server->setFocus();
    }
    UpdateKeepNote();
    UpdateOk();
    m_changed = false;
    m_initialising = false;
}

void CAccountDlg::FillServices()
{
    m_services->clear();
    for (const CServiceEntry& service : m_store->Services()) {
        auto* item = new QListWidgetItem(QString::fromStdString(service.name), m_services);
        item->setData(kUrlRole, QString::fromStdString(service.url));
    }
}

int CAccountDlg::InitialService() const
{
    const auto& services = m_store->Services();
    int found = -1;
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (!services[i].accounts.empty() && SameText(services[i].accounts.front().serverName, m_copy->entry.serverName))
            found = static_cast<int>(i); // the last such service
    }
    if (found >= 0)
        return found;
    if (m_store->Pop3Index() >= 0)
        return m_store->Pop3Index();
    return services.empty() ? -1 : 0;
}

int CAccountDlg::SelectedService() const
{
    return m_services->currentRow();
}

void CAccountDlg::OnServiceSelected()
{
    if (IsAddForm()) {
        const QListWidgetItem* item = m_services->currentItem();
        const QString url = item ? item->data(kUrlRole).toString() : QString();
        if (!m_initialising || !url.isEmpty())
            m_server->setText(url);
        m_server->setEnabled(url.isEmpty());
    }
    UpdateKeepNote();
    OnEdited();
}

void CAccountDlg::UpdateKeepNote()
{
    const QListWidgetItem* item = m_services->currentItem();
    m_keepNote->setVisible(item && SameText(item->text().toStdString(), kPloverServiceName));
}

void CAccountDlg::OnEdited()
{
    if (!m_initialising)
        m_changed = true;
    UpdateOk();
}

void CAccountDlg::UpdateOk()
{
    // Names count without their surrounding blanks; a password is taken as typed.
    const bool filled = !m_account->text().trimmed().isEmpty() && !m_server->text().trimmed().isEmpty() &&
                        !m_password->text().isEmpty() && !m_confirm->text().isEmpty();
    m_ok->setEnabled(filled);
}

std::string CAccountDlg::Trimmed(const QLineEdit* edit) const
{
    return edit->text().trimmed().toStdString();
}

void CAccountDlg::accept()
{
    if (!m_changed) {
        reject();
        return;
    }
    if (!FitsOrTell(m_account, Trimmed(m_account), "Account Name") ||
        !FitsOrTell(m_password, m_password->text().toStdString(), "Password"))
        return;
    if (m_password->text() != m_confirm->text()) {
        MessageBoxA(nullptr, kTextPasswordsDiffer, LoadConsoleString(kStrProductName).c_str(), MB_OK);
        m_password->setFocus();
        return;
    }
    // The server name is the name of a registry key and, where the user types it, of a host: an
    // international name is taken in its ASCII form, which the name service looks up.
    const int service = SelectedService();
    const bool typed = service < 0 || m_store->Services()[static_cast<std::size_t>(service)].url.empty();
    std::string server;
    if (const std::string why = ServerNameProblem(Trimmed(m_server), typed, &server); !why.empty()) {
        const std::string text = FormatAccountText(kTextBadServerName, Trimmed(m_server), why);
        MessageBoxA(nullptr, text.c_str(), LoadConsoleString(kStrProductName).c_str(), MB_OK);
        m_server->setFocus();
        return;
    }
    if (!CheckWrongService(server)) {
        m_server->setFocus();
        return;
    }
    AccountCopy fresh;
    fresh.entry.record.SetPassword(m_password->text().toStdString().c_str());
    fresh.entry.record.SetName(Trimmed(m_account).c_str());
    const int selected = SelectedService();
    // The wrong-service question may have put a web-mail service's URL in place of what was typed.
    const bool stillTyped = selected < 0 || m_store->Services()[static_cast<std::size_t>(selected)].url.empty();
    fresh.entry.serverName = stillTyped ? server : Trimmed(m_server);
    if (selected >= 0)
        fresh.serviceName = m_store->Services()[static_cast<std::size_t>(selected)].name;
    if (AlreadyExists(fresh)) {
        const std::string text = FormatAccountText(kTextAccountExists, fresh.entry.record.GetName(), fresh.entry.serverName);
        MessageBoxA(nullptr, text.c_str(), LoadConsoleString(kStrProductName).c_str(), MB_OK);
        return;
    }
    m_copy->entry.record.SetPassword(fresh.entry.record.GetPassword());
    m_copy->entry.record.SetName(fresh.entry.record.GetName());
    m_copy->entry.serverName = fresh.entry.serverName;
    m_copy->serviceName = fresh.serviceName;
    QDialog::accept();
}

// kTextLogOnTooLongInternational says the limit in bytes as it stands.
static_assert(CAccountDlg::kMaxLogOnBytes == 248);

bool CAccountDlg::FitsOrTell(QLineEdit* edit, const std::string& text, const char* label)
{
    if (text.size() <= static_cast<std::size_t>(kMaxLogOnBytes))
        return true;
    const QString typed = QString::fromStdString(text);
    const std::size_t characters = typed.toUcs4().size();
    std::string message;
    if (characters == text.size()) {
        // Plain ASCII: a character is a byte, and the limit is said as the user counts.
        message = FormatAccountText(kTextLogOnTooLong, label, std::to_string(kMaxLogOnBytes), std::to_string(characters));
    } else {
        // How many of the characters typed fit, and why fewer than the limit.
        std::size_t fit = 0, bytes = 0;
        for (const char32_t c : typed.toUcs4()) {
            bytes += QString::fromUcs4(&c, 1).toUtf8().size();
            if (bytes > static_cast<std::size_t>(kMaxLogOnBytes))
                break;
            ++fit;
        }
        message = FormatAccountText(kTextLogOnTooLongInternational, label, std::to_string(characters),
                                    std::to_string(fit));
    }
    MessageBoxA(nullptr, message.c_str(), LoadConsoleString(kStrProductName).c_str(), MB_OK);
    edit->setFocus();
    return false;
}

bool CAccountDlg::CheckWrongService(const std::string& server)
{
    const int selected = SelectedService();
    const auto& services = m_store->Services();
    if (selected < 0 || !services[static_cast<std::size_t>(selected)].url.empty())
        return true;
    for (std::size_t i = 0; i < services.size(); ++i) {
        const std::string& url = services[i].url;
        if (static_cast<int>(i) == selected || url.empty())
            continue;
        const bool www = url.size() > 4 && strncasecmp(url.c_str(), "www.", 4) == 0;
        if (!SameText(server, url) && !(www && SameText(server, url.substr(4))))
            continue;
        const std::string text = FormatAccountText(kTextWrongService, server, services[i].name, services[i].name);
        const int answer = MessageBoxA(nullptr, text.c_str(), kTextWrongServiceCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            m_services->setCurrentRow(static_cast<int>(i));
            m_server->setText(QString::fromStdString(url));
        }
        return true;
    }
    return true;
}

bool CAccountDlg::AlreadyExists(const AccountCopy& copy) const
{
    const CServiceEntry* service = m_store->FindService(copy.serviceName);
    if (!service)
        return false;
    // The edited account itself (once) is no other account.
    bool skipped = IsAddForm();
    for (const CAccountEntry& account : service->accounts) {
        if (!SameText(account.record.GetName(), copy.entry.record.GetName()) ||
            !SameText(account.serverName, copy.entry.serverName))
            continue;
        if (!skipped && SameText(service->name, m_originalService) && SameText(account.serverName, m_originalServer) &&
            SameText(account.record.GetName(), m_originalName)) {
            skipped = true;
            continue;
        }
        return true;
    }
    return false;
}

std::string CAccountDlg::ServerNameProblem(const std::string& server, bool hostName, std::string* stored)
{
    if (stored)
        *stored = server;
    if (std::any_of(server.begin(), server.end(),
                    [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "a server name cannot contain \"\\\" or control characters.";
    if (!hostName)
        return {};
    // What the name service can look up: letters, digits, "-" and "_", in parts between dots; an
    // international name (letters beyond ASCII) in its ASCII form (IDNA, "xn--").
    const QString name = QString::fromStdString(server);
    bool international = false;
    for (const char32_t c : name.toUcs4()) {
        const std::string shown = QString::fromUcs4(&c, 1).toStdString();
        if (QChar::isSpace(c))
            return "a server name cannot contain blanks.";
        if (c > 0x7F) {
            international = true;
            continue;
        }
        if (!std::isalnum(static_cast<int>(c)) && c != U'-' && c != U'_' && c != U'.')
            return "a server name cannot contain \"" + shown + "\".";
    }
    QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > 1 && parts.back().isEmpty())
        parts.removeLast(); // "pop.example.com." names the same host
    for (const QString& part : parts) {
        if (part.isEmpty())
            return "a server name cannot begin with a dot or have two dots in a row.";
        if (part.startsWith(QLatin1Char('-')) || part.endsWith(QLatin1Char('-')))
            return "a part of a server name between two dots cannot begin or end with \"-\".";
    }
    for (const QString& part : parts) {
        if (part.size() > kMaxHostLabel)
            return "a part of a server name between two dots has at most 63 characters.";
    }
    if (!international)
        return {};
    const QString ascii = QString::fromLatin1(QUrl::toAce(name));
    if (ascii.isEmpty()) {
        // Name the part that cannot be written so.
        for (const QString& part : parts) {
            if (QUrl::toAce(part).isEmpty())
                return "its part \"" + part.toStdString() +
                       "\" cannot be written in the ASCII form that names servers (IDNA, \"xn--\"): it holds a "
                       "character that no host name can, or it would take more than 63 characters in that form.";
        }
        return "it cannot be written in the ASCII form that names servers (IDNA, \"xn--\").";
    }
    if (stored)
        *stored = ascii.toStdString();
    return {};
}

CAddAccountDlg::CAddAccountDlg(AccountCopy* copy, CServiceMap* store, QWidget* parent)
    : CAccountDlg(copy, store, parent)
{
    Initialise();
}

} // namespace qv::console
