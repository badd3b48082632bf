/*
 * Tests a check-box tree: first the pure rule that derives a parent's state from its children,
 * then a small tree driven three ways (direct calls to checkItem, simulated mouse clicks on the
 * check image, and simulated Space presses). Each test builds a fresh Fixture, turns the boxes on
 * with enableCheck, and for real input shows the frame and waits before simulating anything. Later
 * steps depend on the states left by earlier ones, so the order inside each test matters. The
 * Fixture destructor tears the frame down and pumps events so that each test starts clean.
 */
#include <gtest/gtest.h>

#include <functional>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include "WidgetsTestSupport.h"
#include "pemblon/widgets/CheckTree.h"

using PBN::Widgets::CheckTree;
using PBN::Widgets::CheckTreeItemData;
using State = CheckTreeItemData::CheckState;
using WidgetsTest::pump;

namespace {

// Inheriting the constructors keeps both the one-step and the two-step creation paths available.
// The using-declaration puts checkItem in public access so that the tests can call it directly.
class TestTree : public CheckTree {
public:
    using CheckTree::checkItem;
    using CheckTree::CheckTree;
};

// root > P > {A, B}, and root > Q > R > S (collapsed), every item with check data.
struct Fixture {
    // The frame is the tree's parent, so destroying the frame in the destructor also takes the
    // tree with it.
    wxFrame* frame;
    TestTree* tree;
    // bare is the only item appended without CheckTreeItemData; it shows how items with no state
    // are handled.
    wxTreeItemId root, p, a, b, q, r, s, bare;
    // twoStep selects the default constructor followed by Create; TwoStepCreationWorksAlike uses
    // it to check that both paths set up the same.
    explicit Fixture(bool twoStep = false) {
        frame = new wxFrame(nullptr, wxID_ANY, "check tree", wxPoint(40, 40), wxSize(300, 300));
        if (twoStep) {
            tree = new TestTree();
            tree->Create(frame, wxID_ANY);
        } else {
            tree = new TestTree(frame, wxID_ANY);
        }
        // The tree owns the item data handed to it here. The root gets no image (-1), and each
        // child starts at image 0.
        root = tree->AddRoot("root", -1, -1, new CheckTreeItemData());
        p = tree->AppendItem(root, "P", 0, -1, new CheckTreeItemData());
        a = tree->AppendItem(p, "A", 0, -1, new CheckTreeItemData());
        b = tree->AppendItem(p, "B", 0, -1, new CheckTreeItemData());
        q = tree->AppendItem(root, "Q", 0, -1, new CheckTreeItemData());
        r = tree->AppendItem(q, "R", 0, -1, new CheckTreeItemData());
        s = tree->AppendItem(r, "S", 0, -1, new CheckTreeItemData());
        bare = tree->AppendItem(root, "no data", 0);
        // Only root and P are expanded, so Q and R stay collapsed and S has no visible row.
        // checkItem must still reach S.
        tree->Expand(root);
        tree->Expand(p);
    }
    ~Fixture() {
        frame->Destroy();
        // Destroy only schedules deletion, so pumping lets the frame actually go away before the
        // next test builds its own.
        pump(20);
    }
    // Gives the tree the keyboard with `item` focused and presses Space, as a user would; waits
    // until `done` holds.
    bool space(const wxTreeItemId& item, const std::function<bool()>& done) {
        // Simulated keys go to the focused window of the active frame, so both conditions are
        // awaited (up to 5000 ms) before Space is sent.
        tree->SetFocusedItem(item);
        tree->SetFocus();
        if (!WidgetsTest::pumpUntil([this] { return frame->IsActive() && wxWindow::FindFocus() == tree; },
                                    5000)) {
            return false;
        }
        wxUIActionSimulator sim;
        // The key is delivered asynchronously, so its effect can only be seen by waiting for
        // `done`.
        sim.Char(WXK_SPACE);
        return WidgetsTest::pumpUntil(done, 5000);
    }
    // Presses and releases the left button over the item's check image (or its label).
    bool click(const wxTreeItemId& item, bool onImage) {
        wxRect row;
        // With textOnly false this is the whole row. It fails when the item has no visible row,
        // and the click then reports failure.
        if (!tree->GetBoundingRect(item, row, false)) {
            return false;
        }
        // Scans the row pixel by pixel along its vertical middle for the first x where HitTest
        // reports this item with the wanted part, the icon or the label.
        for (int x = row.GetLeft(); x <= row.GetRight(); ++x) {
            int flags = 0;
            const wxPoint point(x, row.GetTop() + row.GetHeight() / 2);
            if (tree->HitTest(point, flags) == item &&
                ((flags & (onImage ? wxTREE_HITTEST_ONITEMICON : wxTREE_HITTEST_ONITEMLABEL)) != 0)) {
                wxUIActionSimulator sim;
                // Moves a few pixels past the first matching x so the click lands inside the part
                // rather than on its edge; for example, an icon first hit at x=20 is clicked at
                // x=23.
                sim.MouseMove(tree->ClientToScreen(point + wxPoint(onImage ? 3 : 6, 0)));
                // Pumping between the move and the click lets the tree see the pointer arrive
                // before the button goes down.
                pump(50);
                sim.MouseClick();
                pump(100);
                return true;
            }
        }
        // No pixel of the row matched, so the caller's ASSERT fails instead of clicking blindly.
        return false;
    }
};

} // namespace

TEST(CheckTreeRules, ParentFollowsChildren) {
    using V = std::vector<State>;
    // Equal children give their common state, any mix or any partly checked child gives
    // PARTLY_CHECKED, and no children give no state at all.
    EXPECT_EQ(CheckTree::combinedState(V{State::CHECKED, State::CHECKED}), State::CHECKED);
    EXPECT_EQ(CheckTree::combinedState(V{State::UNCHECKED, State::UNCHECKED}), State::UNCHECKED);
    EXPECT_EQ(CheckTree::combinedState(V{State::CHECKED, State::UNCHECKED}), State::PARTLY_CHECKED);
    EXPECT_EQ(CheckTree::combinedState(V{State::UNCHECKED, State::CHECKED}), State::PARTLY_CHECKED);
    EXPECT_EQ(CheckTree::combinedState(V{State::CHECKED, State::PARTLY_CHECKED}), State::PARTLY_CHECKED);
    EXPECT_EQ(CheckTree::combinedState(V{}), std::nullopt);

    // New data starts UNCHECKED, and the copy constructor carries the state over.
    CheckTreeItemData data;
    EXPECT_EQ(data.getState(), State::UNCHECKED);
    data.setState(State::PARTLY_CHECKED);
    CheckTreeItemData copy(data);
    EXPECT_EQ(copy.getState(), State::PARTLY_CHECKED);
}

TEST(CheckTreeStates, ChecksPropagateDownAndUp) {
    Fixture f;
    // Calls made while the boxes are off are ignored, which is why enableCheck comes next.
    f.tree->checkItem(f.a, State::CHECKED); // disabled: nothing happens
    EXPECT_EQ(f.tree->getItemState(f.a), State::UNCHECKED);
    f.tree->enableCheck();
    EXPECT_TRUE(f.tree->isCheckEnabled());
    f.tree->checkItem(f.a, State::CHECKED);
    // With A checked and B not, the parent P becomes PARTLY_CHECKED; once B is also checked, P is
    // CHECKED.
    EXPECT_EQ(f.tree->getItemState(f.p), State::PARTLY_CHECKED);
    f.tree->checkItem(f.b, State::CHECKED);
    EXPECT_EQ(f.tree->getItemState(f.p), State::CHECKED);
    // The item's image index tracks its state, so the drawn box matches getItemState.
    EXPECT_EQ(f.tree->GetItemImage(f.p), State::CHECKED);
    f.tree->checkItem(f.a, State::UNCHECKED);
    EXPECT_EQ(f.tree->getItemState(f.p), State::PARTLY_CHECKED);
    f.tree->checkItem(f.b, State::UNCHECKED);
    EXPECT_EQ(f.tree->getItemState(f.p), State::UNCHECKED);
    EXPECT_EQ(f.tree->getItemState(f.root), State::UNCHECKED); // never recomputed

    // Checking Q pushes the state down through R to S even though Q and R are collapsed.
    f.tree->checkItem(f.q, State::CHECKED); // collapsed descendants too
    EXPECT_EQ(f.tree->getItemState(f.s), State::CHECKED);
    f.tree->checkItem(f.a, State::CHECKED);
    // An empty id searches the whole tree, in tree order. P is left out because with A checked and
    // B unchecked it is only partly checked, and root is left out because it stays unchecked.
    const std::vector<wxTreeItemId> checked = f.tree->getCheckedItems(wxTreeItemId());
    EXPECT_EQ(checked, (std::vector<wxTreeItemId>{f.a, f.q, f.r, f.s}));
    // Only Q's descendants are listed, not Q itself.
    EXPECT_EQ(f.tree->getCheckedItems(f.q), (std::vector<wxTreeItemId>{f.r, f.s}));

    f.tree->disableCheck();
    EXPECT_EQ(f.tree->getItemState(f.q), State::CHECKED); // kept
    // Turning the boxes off drops the image list but leaves every state in place.
    EXPECT_EQ(f.tree->GetImageList(), nullptr);
}

TEST(CheckTreeClicks, OneClickOnTheImageTogglesOnce) {
    Fixture f;
    f.tree->enableCheck();
    ASSERT_TRUE(WidgetsTest::showAndWait(f.frame, f.tree));
    ASSERT_TRUE(f.click(f.a, true));
    EXPECT_EQ(f.tree->getItemState(f.a), State::CHECKED);
    EXPECT_EQ(f.tree->getItemState(f.p), State::PARTLY_CHECKED);
    WidgetsTest::snapshot("checktree");

    // Clicking a partly checked box makes it checked, together with its children.
    ASSERT_TRUE(f.click(f.p, true)); // partly checked becomes checked, with its children
    EXPECT_EQ(f.tree->getItemState(f.p), State::CHECKED);
    EXPECT_EQ(f.tree->getItemState(f.b), State::CHECKED);
    ASSERT_TRUE(f.click(f.b, false)); // the label does nothing
    EXPECT_EQ(f.tree->getItemState(f.b), State::CHECKED);
    ASSERT_TRUE(f.click(f.bare, true)); // no data: nothing to toggle
    EXPECT_EQ(f.tree->getItemState(f.bare), State::UNCHECKED);

    // After disableCheck the click goes 8 pixels left of B's label, where the image was, and B
    // keeps its state.
    f.tree->disableCheck();
    pump(50);
    wxRect row;
    // textOnly true returns just the label's rectangle, which is the reference for the offset
    // below.
    ASSERT_TRUE(f.tree->GetBoundingRect(f.b, row, true));
    wxUIActionSimulator sim;
    sim.MouseMove(f.tree->ClientToScreen(wxPoint(row.GetLeft() - 8, row.GetTop() + row.GetHeight() / 2)));
    sim.MouseClick();
    pump(100);
    EXPECT_EQ(f.tree->getItemState(f.b), State::CHECKED);
}

TEST(CheckTreeClicks, TwoStepCreationWorksAlike) {
    Fixture f(true);
    f.tree->enableCheck();
    ASSERT_NE(f.tree->GetImageList(), nullptr);
    // enableCheck installs a three-image list, and image 1 must hold a valid bitmap.
    EXPECT_EQ(f.tree->GetImageList()->GetImageCount(), 3);
    EXPECT_TRUE(f.tree->GetImageList()->GetBitmap(1).IsOk());
    ASSERT_TRUE(WidgetsTest::showAndWait(f.frame, f.tree));
    ASSERT_TRUE(f.click(f.b, true));
    EXPECT_EQ(f.tree->getItemState(f.b), State::CHECKED);
}

// Space on the focused item is the keyboard's click on its box, by the same rules: a partly
// checked item becomes checked with its children (collapsed ones too), its parent follows; an
// item without data, or any item while the boxes are off, keeps its state.
TEST(CheckTreeClicks, SpaceTogglesTheFocusedItemAsAClickDoes) {
    Fixture f;
    f.tree->enableCheck();
    ASSERT_TRUE(WidgetsTest::showAndWait(f.frame, f.tree));
    // Builds the predicate that `space` waits on. f is captured by reference, while item and state
    // are captured by value, so each returned predicate stands on its own.
    const auto is = [&f](const wxTreeItemId& item, State state) {
        return [&f, item, state] { return f.tree->getItemState(item) == state; };
    };
    ASSERT_TRUE(f.space(f.a, is(f.a, State::CHECKED))) << "Space did not tick A";
    EXPECT_EQ(f.tree->getItemState(f.p), State::PARTLY_CHECKED);
    ASSERT_TRUE(f.space(f.p, is(f.p, State::CHECKED)));
    EXPECT_EQ(f.tree->getItemState(f.b), State::CHECKED);
    // Unticking B leaves A checked, so P drops back to PARTLY_CHECKED.
    ASSERT_TRUE(f.space(f.b, is(f.b, State::UNCHECKED)));
    EXPECT_EQ(f.tree->getItemState(f.p), State::PARTLY_CHECKED);
    EXPECT_EQ(f.tree->getItemState(f.a), State::CHECKED);
    // The wait is on S, the deepest collapsed descendant, because it is the last item to change.
    ASSERT_TRUE(f.space(f.q, is(f.s, State::CHECKED)));
    EXPECT_EQ(f.tree->getItemState(f.r), State::CHECKED);
    EXPECT_EQ(f.tree->getItemState(f.root), State::UNCHECKED);

    // Where Space toggles nothing it goes on to activate the item, as in a plain tree; where it
    // toggles, it does nothing else.
    int activated = 0;
    // Counts activations; Skip lets the tree's own handling go on.
    f.tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [&activated](wxTreeEvent& event) {
        ++activated;
        event.Skip();
    });
    // bare has no state to toggle, so Space activates it instead.
    ASSERT_TRUE(f.space(f.bare, [&activated] { return activated == 1; }));
    EXPECT_EQ(f.tree->getItemState(f.bare), State::UNCHECKED);
    f.tree->disableCheck();
    // With the boxes off, Space only activates, and A keeps its state.
    ASSERT_TRUE(f.space(f.a, [&activated] { return activated == 2; }));
    EXPECT_EQ(f.tree->getItemState(f.a), State::CHECKED);
    f.tree->enableCheck();
    // This press toggles B, so the activation count must stay at 2.
    ASSERT_TRUE(f.space(f.b, is(f.b, State::CHECKED)));
    EXPECT_EQ(activated, 2);
}
