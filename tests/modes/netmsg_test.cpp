// Network messages: the size rules a received message must pass, the trigger-event queue and
// the graffiti item lists.
#include "modes/netmsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// Builds a message of exactly `size` bytes with the type in the first four. The rest stays zero,
// so a chat's text is terminated and a state's car count is 0 unless a case writes over them.
std::vector<uint8_t> Msg(int32_t type, size_t size) {
  std::vector<uint8_t> b(size, 0);
  if (size >= 4) memcpy(b.data(), &type, 4);
  return b;
}

// Count and size are set independently so that a case can make them disagree: the fixed part is 88
// bytes and each car adds 28.
std::vector<uint8_t> State(int32_t cars, size_t size) {
  std::vector<uint8_t> b = Msg(NETMSG_SKATER_STATE, size);
  // The count fills bytes 84 to 87, so the 87-byte case has to skip the write or it would run past
  // the buffer.
  if (size >= 88) memcpy(b.data() + 84, &cars, 4);
  return b;
}

TEST(NetMsg, EachTypeIsCheckedAgainstItsSize) {
  qvtest::ScratchDir dir;
  std::vector<uint8_t> chat = Msg(NETMSG_CHAT, NetChatSize(5));
  // Only the five letters are copied; the terminator is a zero byte left over from Msg.
  memcpy(chat.data() + 4, "hello", 5);
  std::vector<uint8_t> unterminated = Msg(NETMSG_CHAT, 12);
  // Four type bytes plus eight 'x' fill all 12, leaving no zero in the text.
  memset(unterminated.data() + 4, 'x', 8);
  struct {
    const char* what;
    std::vector<uint8_t> data;
    int expect;
  } cases[] = {
      {"three bytes", {1, 2, 3}, -1},
      {"chat", chat, NETMSG_CHAT},
      {"chat, type only", Msg(NETMSG_CHAT, 4), -1},
      {"chat without terminator", unterminated, -1},
      {"chat too long", Msg(NETMSG_CHAT, NetChatSize(NET_CHAT_SIZE)), -1},
      {"state without cars", State(0, 88), NETMSG_SKATER_STATE},
      {"state with four cars", State(4, 88 + 4 * 28), NETMSG_SKATER_STATE},
      {"state short", State(0, 87), -1},
      {"state with a car missing", State(2, 88 + 28), -1},
      {"state with a car too many", State(1, 88 + 56), -1},
      {"state with five cars", State(5, 88 + 5 * 28), -1},
      {"state with a negative count", State(-1, 88), -1},
      {"status", Msg(NETMSG_STATUS, 64), NETMSG_STATUS},
      {"status short", Msg(NETMSG_STATUS, 63), -1},
      {"status long", Msg(NETMSG_STATUS, 65), -1},
      {"end code", Msg(NETMSG_END_CODE, 12), NETMSG_END_CODE},
      {"end code short", Msg(NETMSG_END_CODE, 8), -1},
      {"park", Msg(NETMSG_CUSTOM_PARK, NET_CUSTOM_PARK_SIZE), NETMSG_CUSTOM_PARK},
      {"park short", Msg(NETMSG_CUSTOM_PARK, 100), -1},
      {"custom skater", Msg(NETMSG_CUSTOM_SKATER, NET_CUSTOM_SKATER_SIZE), NETMSG_CUSTOM_SKATER},
      {"custom skater long", Msg(NETMSG_CUSTOM_SKATER, NET_CUSTOM_SKATER_SIZE + 1), -1},
      {"unknown type passes to be ignored", Msg(77, 20), 77},
  };
  for (auto& c : cases)
    EXPECT_EQ(NETMSG_Check(c.data.data(), int(c.data.size())), c.expect) << c.what;
  // 64 bytes is a valid status size, so it is the null pointer that gets refused.
  EXPECT_EQ(NETMSG_Check(nullptr, 64), -1);
  // 228 is 88 + 5 * 28, the five-car case.
  EXPECT_NE(qvtest::ReadFile("QVPCERR.LOG").find("Net message refused: bad car count (type 2, 228 bytes)"),
            std::string::npos);
}

TEST(NetMsg, QueueKeepsEachValueOnceAndRotates) {
  qvtest::ScratchDir dir;
  SNetQueue q{};
  NETGAME_QueueAdd(&q, 5);
  NETGAME_QueueAdd(&q, 5);
  NETGAME_QueueAdd(&q, 9);
  int fives = 0;
  // Counting the slots directly shows that the second add of 5 took no slot of its own.
  for (int32_t s : q.slots) fives += s == 5;
  EXPECT_EQ(fives, 1);
  // Without removal the two values alternate: each is offered again until acknowledged.
  EXPECT_EQ(NETGAME_QueueNext(&q, 0), 5);
  EXPECT_EQ(NETGAME_QueueNext(&q, 0), 9);
  EXPECT_EQ(NETGAME_QueueNext(&q, 0), 5);
  NETGAME_QueueRemove(&q, 5);
  EXPECT_EQ(NETGAME_QueueNext(&q, 0), 9);
  // A second argument of 1 removes the value as it is handed out, so the next call finds the queue
  // empty and returns 0.
  EXPECT_EQ(NETGAME_QueueNext(&q, 1), 9);
  EXPECT_EQ(NETGAME_QueueNext(&q, 1), 0);

  // The queue is empty here and the values are distinct, so each takes a slot and the last is one
  // too many.
  for (int i = 1; i <= NET_QUEUE_SLOTS + 1; i++) NETGAME_QueueAdd(&q, i * 10);
  EXPECT_FALSE(NETGAME_QueueHas(&q, (NET_QUEUE_SLOTS + 1) * 10));
  EXPECT_NE(qvtest::ReadFile("QVPCERR.LOG").find("ERROR: Trigger list full! at "), std::string::npos);
}

TEST(NetMsg, ItemListPairsCountAndWrap) {
  qvtest::ScratchDir dir;
  SNetItemList l{};
  EXPECT_EQ(NETGAME_ItemListAdd(&l, 0x100, 50), 1);
  EXPECT_EQ(NETGAME_ItemListAdd(&l, 0x100, 50), 1);  // an equal pair is not added again
  // Both numbers must match for a pair to count as a duplicate; the result is the new count.
  EXPECT_EQ(NETGAME_ItemListAdd(&l, 0x100, 70), 2);
  SNetItem out{};
  // The result tells whether an item was found, not how many there are: it is 1 while the list
  // holds two.
  EXPECT_EQ(NETGAME_ItemListNext(&l, &out, 0), 1);
  EXPECT_EQ(out.value, 50);
  EXPECT_EQ(NETGAME_ItemListNext(&l, &out, 1), 1);
  EXPECT_EQ(out.value, 70);
  EXPECT_EQ(l.count, 1);
  NETGAME_ItemListRemove(&l, 0x100, 50);
  EXPECT_EQ(l.count, 0);
  // A cursor beyond the end of an empty list must go back to 0.
  l.cursor = 5;
  EXPECT_EQ(NETGAME_ItemListNext(&l, &out, 0), 0);
  EXPECT_EQ(l.cursor, 0);
  for (int i = 0; i < NET_QUEUE_SLOTS; i++) EXPECT_EQ(NETGAME_ItemListAdd(&l, i + 1, 1), i + 1);
  // The pair is new, so the 0 means full, not duplicate.
  EXPECT_EQ(NETGAME_ItemListAdd(&l, 99, 1), 0);
  EXPECT_NE(qvtest::ReadFile("QVPCERR.LOG").find("ERROR: Graffiti list full! at "), std::string::npos);
  NETGAME_LogItemList(&l);
  EXPECT_NE(qvtest::ReadFile("QVPCERR.LOG").find("16 0:  1 2 3 "), std::string::npos);
}

}  // namespace
