// The reply decoder's branches: detection, write acknowledgement, reboot and reset,
// position, MCU errors, unknown codes and frames too short for their layout.

#include <gtest/gtest.h>

#include <chrono>

#include "protocol/diagnose_offer.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// Each test hands whole frames to receive() and checks the traces they leave in the shared state
// variables, the named views, the log, the alerts and the frames sent in answer. A frame here is
// 0xFF, a length byte counting the whole frame, a code, an optional payload and 0xFE, and the code
// picks the decoder's branch. The fixture starts each test with known texts and a visible wait
// view, so a change and its absence can be told apart. takeFrames() empties the list of sent
// frames, so each call sees just what was sent since the last one.
const Bytes kReadItem1 = {0xFF, 0x05, 0x91, 0x01, 0xFE};

class ReplyDecoder : public LinkFixture {
protected:
    // The texts differ from their keys, so finding "Too many servos" in a view proves that the key
    // was looked up.
    void SetUp() override {
        LinkFixture::SetUp();
        fakes.strings->entries = {{"no_servo", "No servo found"},
                                  {"there_are_more_than_one_servo", "Too many servos"},
                                  {"COM_Connect_P1", "Connected: "},
                                  {"Error", "Error!"},
                                  {"SetOK", "Written"}};
        // A text that is already there separates the branches that empty "errormsg" from those
        // that leave it alone.
        view("errormsg").setText("old message");
        view("ContrainerView_WaitView").setHidden(false);
    }
};

TEST_F(ReplyDecoder, OneServoMakesTheEditorUsableAndStartsTheReadChain) {
    receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
    EXPECT_EQ(state::CanUseKestrel, "true");
    EXPECT_EQ(state::ToolbarFlag, "MotorInitOK");
    EXPECT_EQ(state::returnSTR, "");
    EXPECT_EQ(text("errormsg"), "");
    EXPECT_EQ(text("ConnectStatus"), "Connected: usb-test-if00");
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden());
    // A good detection answers with exactly one frame, the read of item 1, whose reply is to carry
    // the chain on.
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{kReadItem1});
    EXPECT_TRUE(fakes.alerts->shown.empty());
    // The log gives the code in decimal: 0x90 is 9 * 16 = 144.
    EXPECT_EQ(fakes.log->lines.front(), "144");
}

TEST_F(ReplyDecoder, NoServoShowsTheAlertBeforeTheFlagsChange) {
    // "unset" is a value that the decoder does not produce here, so the checks below also fail if
    // the alert never opens and the callback never runs.
    state::OptionalText flagWhileOpen = "unset", canUseWhileOpen = "unset";
    fakes.alerts->onShow = [&](const platform::Alert&) {
        flagWhileOpen = state::ToolbarFlag;
        canUseWhileOpen = state::CanUseKestrel;
    };
    receive({0xFF, 0x05, 0x90, 0x00, 0xFE});

    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].message, "Error!");
    EXPECT_EQ(fakes.alerts->shown[0].informative, "No servo found");
    EXPECT_EQ(fakes.alerts->shown[0].icon, platform::AlertIcon::Warning);
    EXPECT_EQ(fakes.alerts->shown[0].buttons, std::vector<std::string>{"OK"});
    // While the alert is open both flags still have their starting values; "MotorInitFail" and
    // "fail" are set only once it has been answered.
    EXPECT_EQ(flagWhileOpen, "");
    EXPECT_EQ(canUseWhileOpen, std::nullopt);
    EXPECT_EQ(state::ToolbarFlag, "MotorInitFail");
    EXPECT_EQ(state::CanUseKestrel, "fail");
    EXPECT_EQ(text("errormsg"), "No servo found");
    EXPECT_EQ(state::returnSTR, "No servo found");
    EXPECT_TRUE(fakes.log->contains("OK"));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden());
}

TEST_F(ReplyDecoder, WithTheDoctorInstalledTheNoServoAlertOffersItAndOpensItAfterTheFlags) {
    fakes.strings->entries["doctor_diagnose_button"] = "Diagnose...";
    state::OptionalText flagWhenOpened = "unset";
    int opened = 0;
    protocol::setDiagnoseOffer([&] {
        ++opened;
        flagWhenOpened = state::ToolbarFlag;
    });
    // The destructor takes the offer away however the test ends, also when an ASSERT returns
    // early. Otherwise later tests would get the second button and a callback holding references
    // to dead locals. Being declared after those locals, it is destroyed before them.
    struct Uninstall {
        ~Uninstall() { protocol::setDiagnoseOffer({}); }
    } uninstall;

    // One answer for each of the two frames below: the first alert is closed with OK, the second
    // with Diagnose, so the offer must run exactly once.
    fakes.alerts->answers = {platform::kAlertFirstButton, platform::kAlertSecondButton};
    for (int answer = 0; answer < 2; ++answer) receive({0xFF, 0x05, 0x90, 0x00, 0xFE});
    ASSERT_EQ(fakes.alerts->shown.size(), 2u);
    EXPECT_EQ(fakes.alerts->shown[0].buttons, (std::vector<std::string>{"OK", "Diagnose..."}));
    // OK only closes the alert; Diagnose opens the doctor once the reply is taken in.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(flagWhenOpened, "MotorInitFail");
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden());
    EXPECT_TRUE(fakes.log->contains("OK"));
    EXPECT_TRUE(fakes.log->contains("Diagnose"));
}

// Two servos set the same failure flags as none, but the reason goes to "errormsg" alone, with no
// alert to answer.
TEST_F(ReplyDecoder, TwoServosFailWithoutAnAlert) {
    receive({0xFF, 0x05, 0x90, 0x02, 0xFE});
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_EQ(state::ToolbarFlag, "MotorInitFail");
    EXPECT_EQ(state::CanUseKestrel, "fail");
    EXPECT_EQ(text("errormsg"), "Too many servos");
}

TEST_F(ReplyDecoder, AnOddServoCountOnlyUpdatesTheStatusAndHidesTheWaitDialog) {
    state::ToolbarFlag = "";
    receive({0xFF, 0x05, 0x90, 0x03, 0xFE});
    EXPECT_EQ(state::ToolbarFlag, "");
    // A count of 3 takes neither the success nor the failure path: the flags keep their starting
    // values, and no read of item 1 goes out.
    EXPECT_EQ(state::CanUseKestrel, std::nullopt);
    EXPECT_EQ(state::returnSTR, std::nullopt);
    EXPECT_EQ(text("errormsg"), "old message");
    EXPECT_EQ(text("ConnectStatus"), "Connected: usb-test-if00");
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden());
    EXPECT_TRUE(takeFrames().empty());
}

// The status is the prefix followed by the port, so without a port the prefix must stand alone.
TEST_F(ReplyDecoder, DetectionWithoutAChosenPortShowsNoPortName) {
    state::SelectSerial.reset();
    receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
    EXPECT_EQ(text("ConnectStatus"), "Connected: ");
}

TEST_F(ReplyDecoder, PositionReplyGivesThePositionForTheDial) {
    // The high byte comes first: 0x03 0xFF is 3 * 256 + 255 = 1023. The 0xFF in the payload must
    // not be taken for the start of a new frame.
    receive({0xFF, 0x06, 0x97, 0x03, 0xFF, 0xFE});
    EXPECT_EQ(state::returnSTR, "1023");
    EXPECT_EQ(state::ToolbarFlag, "UpdateMotorValue");
    receive({0xFF, 0x06, 0x97, 0x00, 0x00, 0xFE});
    // Position 0 is a real value and has to come out as "0", not as an empty text.
    EXPECT_EQ(state::returnSTR, "0");
    EXPECT_TRUE(fakes.log->contains("1023"));
}

TEST_F(ReplyDecoder, ErrorRepliesShowTheirMessage) {
    // Codes 0 to 4 have messages of their own; 7 and 255 stand for the codes beyond them, which
    // share one fallback.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "Packet CMD Error"},           {1, "Packet Timerout"},
        {2, "Packet Length Error"},        {3, "Packet Setting Over Range"},
        {4, "Packet Lost Servo Connecting"}, {7, "Unknow Error Message"},
        {255, "Unknow Error Message"},
    };
    for (const auto& [code, message] : cases) {
        receive({0xFF, 0x05, 0xF9, code, 0xFE});
        EXPECT_EQ(text("errormsg"), message);
        EXPECT_EQ(state::returnSTR, message);
    }
    // An error reply neither asks for another item nor touches the toolbar flag.
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(state::ToolbarFlag, "");
}

TEST_F(ReplyDecoder, OnlyTheAcknowledgementOfItem15ShowsSetOk) {
    // 0x0E is item 14 and must stay silent; 0x0F is item 15, the one whose acknowledgement tells
    // the user that the settings were written.
    receive({0xFF, 0x05, 0x92, 0x0E, 0xFE});
    EXPECT_TRUE(fakes.alerts->shown.empty());
    receive({0xFF, 0x05, 0x92, 0x0F, 0xFE});
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].message, "Written");
    EXPECT_EQ(fakes.alerts->shown[0].icon, platform::AlertIcon::Information) << "a success is no warning";
    EXPECT_EQ(fakes.alerts->shown[0].informative, "");
    EXPECT_EQ(fakes.alerts->shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(state::returnSTR, std::nullopt);
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(ReplyDecoder, RebootAndResetRepliesReadTheSettingsAgain) {
    receive({0xFF, 0x04, 0x94, 0xFE});
    receive({0xFF, 0x04, 0x95, 0xFE});
    // Each of the two replies starts its own read from item 1, hence two equal frames.
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{kReadItem1, kReadItem1}));
}

TEST_F(ReplyDecoder, UnknownCodesAndTheSetPositionReplyChangeNothing) {
    receive({0xFF, 0x04, 0x93, 0xFE});
    EXPECT_EQ(state::returnSTR, "Null");
    receive({0xFF, 0x04, 0x96, 0xFE});
    // The frame before left "Null", so this also shows that a branch without a result text still
    // clears the earlier one.
    EXPECT_EQ(state::returnSTR, std::nullopt);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(state::ToolbarFlag, "");
    EXPECT_EQ(text("errormsg"), "old message");
}

TEST_F(ReplyDecoder, FramesTooShortForTheirLayoutAreIgnoredWithOneLogLine) {
    // Every length byte here matches its frame's real size, so the framing is sound and it is the
    // layout needed by each code that fails. A read reply with a single value byte, as in the
    // second frame, is still too short.
    const Bytes shortFrames[] = {
        {0xFF, 0x05, 0x91, 0x01, 0xFE},        // read reply without its value bytes
        {0xFF, 0x06, 0x91, 0x01, 0x00, 0xFE},
        {0xFF, 0x04, 0x90, 0xFE},              // detection without a count
        {0xFF, 0x05, 0x97, 0x01, 0xFE},        // position with one byte
        {0xFF, 0x04, 0xF9, 0xFE},
        {0xFF, 0x04, 0x92, 0xFE},
    };
    for (const auto& frame : shortFrames) {
        fakes.log->lines.clear();
        fakes.log->advance(std::chrono::seconds(1));  // one a second: none is held back
        receive(frame);
        EXPECT_EQ(fakes.log->lines.size(), 1u) << hexText(frame);
        EXPECT_NE(fakes.log->lines[0].find("ignored"), std::string::npos);
        EXPECT_EQ(state::returnSTR, std::nullopt);
    }
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_EQ(state::ToolbarFlag, "");
    // The cut read replies for item 1 must not write a partial value into a field.
    EXPECT_EQ(text("sID_value"), "");
}

}  // namespace
}  // namespace kestrel::testing
