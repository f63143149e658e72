// Lists in an 800 x 600 window: a full redraw of a tree of 50 items with
// icons and counts, and scrolling through 100,000 items, where only the
// items in view may cost anything.
#include <Bitmap.h>
#include <ListView.h>
#include <OutlineListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <View.h>
#include <Window.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Draws like the system's tree item: an icon, a label and a count.
class IconTextItem : public BListItem {
public:
	IconTextItem(const char* text, const BBitmap* icon, int count)
		:
		fIcon(icon)
	{
		snprintf(fText, sizeof(fText), "%s (%d)", text, count);
	}

	void Update(BView*, const BFont* font) override
	{
		font_height fh;
		font->GetHeight(&fh);
		float fontHeight = fh.ascent + fh.descent + fh.leading;
		SetHeight(std::max(fontHeight, fIcon->Bounds().Height() + 1) + 4);
		fTextOffset = 5;
	}

	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		if (IsSelected() || complete) {
			rgb_color high = owner->HighColor();
			owner->SetHighColor(IsSelected() ? make_color(140, 140, 140) : owner->ViewColor());
			owner->FillRect(frame);
			owner->SetHighColor(high);
		}
		owner->SetDrawingMode(B_OP_ALPHA);
		owner->DrawBitmap(fIcon, BPoint(frame.left + 2, frame.top + 2));
		owner->SetDrawingMode(B_OP_OVER);
		owner->MovePenTo(frame.left + 2 + fIcon->Bounds().Width() + 2,
			frame.bottom - fTextOffset);
		owner->DrawString(fText);
		owner->SetDrawingMode(B_OP_COPY);
	}

private:
	const BBitmap* fIcon;
	char fText[64];
	float fTextOffset = 0;
};


std::unique_ptr<BBitmap>
MakeIcon()
{
	auto icon = std::make_unique<BBitmap>(BRect(0, 0, 15, 15), B_RGBA32);
	auto* bits = static_cast<uint8*>(icon->Bits());
	for (int32 i = 0; i < icon->BitsLength(); i += 4) {
		bits[i] = 40;				// blue
		bits[i + 1] = 160;			// green
		bits[i + 2] = 220;			// red
		bits[i + 3] = uint8(i % 64 == 0 ? 0 : 255);
	}
	return icon;
}


struct TreeFixture {
	TreeFixture()
		:
		icon(MakeIcon())
	{
		window = new BWindow(BRect(0, 0, 799, 599), "bench", B_TITLED_WINDOW, 0);
		BRect frame = window->Bounds();
		frame.InsetBy(2, 2);
		frame.right -= B_V_SCROLL_BAR_WIDTH;
		list = new BOutlineListView(frame, "Queries", B_SINGLE_SELECTION_LIST,
			B_FOLLOW_ALL_SIDES);
		window->AddChild(new BScrollView("Scroller", list, B_FOLLOW_ALL_SIDES, 0, false, true));
		// A root, nine groups of four queries, and thirteen queries at the top.
		items.push_back(std::make_unique<IconTextItem>("Queries", icon.get(), 1234));
		list->AddItem(items.back().get());
		BListItem* root = items.back().get();
		for (int group = 0; group < 9; group++) {
			items.push_back(std::make_unique<IconTextItem>("Group", icon.get(), group * 10));
			BListItem* groupItem = items.back().get();
			list->AddUnder(groupItem, root);
			for (int query = 0; query < 4; query++) {
				items.push_back(std::make_unique<IconTextItem>("Saved query", icon.get(),
					query * 7));
				list->AddUnder(items.back().get(), groupItem);
			}
		}
		while (items.size() < 50) {
			items.push_back(std::make_unique<IconTextItem>("Loose query", icon.get(), 3));
			list->AddUnder(items.back().get(), root);
		}
		window->Lock();
		list->Select(7);
		window->UpdateIfNeeded();
		window->Unlock();
	}

	~TreeFixture()
	{
		if (window->Lock())
			window->Quit();
	}

	std::unique_ptr<BBitmap> icon;
	std::vector<std::unique_ptr<IconTextItem>> items;
	BWindow* window;
	BOutlineListView* list;
};


void
BM_TreeOf50FullRedraw800x600(benchmark::State& state)
{
	TreeFixture fixture;
	for (auto _ : state) {
		fixture.window->Lock();
		fixture.list->Invalidate();
		fixture.window->UpdateIfNeeded();
		fixture.window->Unlock();
	}
	state.SetItemsProcessed(state.iterations() * 50);
	state.SetLabel("50 items with icon and count, one frame per iteration");
}
BENCHMARK(BM_TreeOf50FullRedraw800x600)->Unit(benchmark::kMicrosecond);


struct HugeListFixture {
	explicit HugeListFixture(int count)
	{
		window = new BWindow(BRect(0, 0, 799, 599), "bench", B_TITLED_WINDOW, 0);
		BRect frame = window->Bounds();
		frame.InsetBy(2, 2);
		frame.right -= B_V_SCROLL_BAR_WIDTH;
		list = new BListView(frame, "huge", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
		window->AddChild(new BScrollView("Scroller", list, B_FOLLOW_ALL_SIDES, 0, false, true));
		std::vector<BListItem*> batch;
		batch.reserve(count);
		for (int i = 0; i < count; i++) {
			char text[32];
			snprintf(text, sizeof(text), "Match %d", i);
			items.push_back(std::make_unique<BStringItem>(text));
			batch.push_back(items.back().get());
		}
		window->Lock();
		list->AddList(batch);
		window->UpdateIfNeeded();
		window->Unlock();
		bar = list->ScrollBar(B_VERTICAL);
	}

	~HugeListFixture()
	{
		if (window->Lock())
			window->Quit();
	}

	std::vector<std::unique_ptr<BStringItem>> items;
	BWindow* window;
	BListView* list;
	BScrollBar* bar = nullptr;
};


void
BM_ScrollThrough100000Items(benchmark::State& state)
{
	HugeListFixture fixture(100000);
	float min, max, small, large;
	fixture.bar->GetRange(&min, &max);
	fixture.bar->GetSteps(&small, &large);
	// Alternating page and line steps, wrapping at the end: every frame
	// shows new items.
	float value = 0;
	int step = 0;
	for (auto _ : state) {
		value += (step++ % 2 == 0) ? large : small * 3;
		if (value > max)
			value = 0;
		fixture.window->Lock();
		fixture.bar->SetValue(value);
		fixture.window->UpdateIfNeeded();
		fixture.window->Unlock();
	}
	state.SetLabel("one scroll and redraw per iteration");
}
BENCHMARK(BM_ScrollThrough100000Items)->Unit(benchmark::kMicrosecond);


void
BM_JumpToTheEndOf100000Items(benchmark::State& state)
{
	HugeListFixture fixture(100000);
	float min, max;
	fixture.bar->GetRange(&min, &max);
	bool atEnd = false;
	for (auto _ : state) {
		atEnd = !atEnd;
		fixture.window->Lock();
		fixture.list->ScrollTo(atEnd ? fixture.list->CountItems() - 1 : 0);
		fixture.window->UpdateIfNeeded();
		fixture.window->Unlock();
	}
}
BENCHMARK(BM_JumpToTheEndOf100000Items)->Unit(benchmark::kMicrosecond);


void
BM_Add100000ItemsOneByOne(benchmark::State& state)
{
	for (auto _ : state) {
		state.PauseTiming();
		auto* window = new BWindow(BRect(0, 0, 799, 599), "bench", B_TITLED_WINDOW, 0);
		auto* list = new BListView(window->Bounds(), "huge");
		window->AddChild(new BScrollView("Scroller", list, B_FOLLOW_ALL_SIDES, 0, false,
			true));
		std::vector<std::unique_ptr<BStringItem>> items;
		for (int i = 0; i < 100000; i++)
			items.push_back(std::make_unique<BStringItem>("Match"));
		window->Lock();
		state.ResumeTiming();
		for (auto& item : items)
			list->AddItem(item.get());
		window->UpdateIfNeeded();
		state.PauseTiming();
		window->Quit();
		items.clear();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_Add100000ItemsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}	// namespace
