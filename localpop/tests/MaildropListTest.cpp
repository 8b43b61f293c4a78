// The list of ready messages that the maildrop cache and every logged-on connection share: each
// message's path, size and unique ID come back as they went in, wherever its file lies.

#include "localpop/MaildropList.h"
#include "localpop/UniqueIdText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qv::popdepot::MaildropList;
using qv::popdepot::MaildropListBuilder;

struct Message {
    long id;
    std::string path;
    long long size;
    long long wholeFile = 0;
};

TEST(MaildropListTest, KeepsEveryMessageAsItCame)
{
    const std::vector<Message> messages = {
        {3, "/var/mail/Messages/Incoming/1000001", 10, 13},
        {5, "/var/mail/Messages/Incoming/1000002", 20},
        {8, "/elsewhere/~DB17.txt", 30},
        {9, "/var/mail/Messages/Incoming/1000003", 40}, // back in the first folder
        {12, "/at the root", 50},
        {13, "no folder at all", 60},
        {21, "/var/mail/a\\b\\windows name", 70},
        {34, "/var/mail/Messages/Incoming/", 80}, // a folder's name, as a row may hold
    };
    MaildropListBuilder builder(7);
    for (const Message& m : messages)
        builder.Add({m.id, 7, m.path, m.size, m.wholeFile});
    const MaildropList list = builder.Take();

    // And a list made from it, message by message (as a reload or a QUIT makes the next one).
    MaildropListBuilder copier(7);
    for (std::size_t i = 0; i < list.Count(); ++i)
        copier.Add(list, i);
    const MaildropList copy = copier.Take();

    for (const MaildropList* made : {&list, &copy}) {
        ASSERT_EQ(made->Count(), messages.size());
        EXPECT_EQ(made->UserId(), 7);
        EXPECT_EQ(made->SizeSum(), 360);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(messages[i].path);
            EXPECT_EQ(made->MessageId(i), messages[i].id);
            EXPECT_EQ(made->Path(i), messages[i].path);
            EXPECT_EQ(made->Size(i), messages[i].size);
            EXPECT_EQ(made->WholeFile(i), messages[i].wholeFile);
            EXPECT_EQ(made->UniqueId(i), qv::popdepot::MakeUniqueId(messages[i].path, messages[i].id));
            EXPECT_EQ(made->Find(messages[i].id), i);
            const qv::popdepot::MaildropEntry entry = made->Entry(i);
            EXPECT_EQ(entry.messageId, messages[i].id);
            EXPECT_EQ(entry.userId, 7);
            EXPECT_EQ(entry.path, messages[i].path);
            EXPECT_EQ(entry.size, messages[i].size);
            EXPECT_EQ(entry.wholeFile, messages[i].wholeFile);
        }
        for (long absent : {0L, 4L, 35L})
            EXPECT_EQ(made->Find(absent), MaildropList::npos) << absent;
    }
    EXPECT_EQ(MaildropList().Count(), 0u);
    EXPECT_EQ(MaildropList().Find(3), MaildropList::npos);
}

} // namespace
