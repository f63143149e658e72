// A full redraw of an 800 x 600 window: 50 coloured rectangles, each with a
// line of text, drawn into the back buffer.
#include <Font.h>
#include <View.h>
#include <Window.h>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

class TileView : public BView {
public:
	TileView(BRect frame, int index)
		:
		BView(frame, "tile", B_FOLLOW_NONE, B_WILL_DRAW),
		fIndex(index)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
		snprintf(fText, sizeof(fText), "Saved query %d (%d)", index, index * 37);
	}

	void Draw(BRect) override
	{
		SetHighColor(uint8(fIndex * 40), uint8(255 - fIndex * 5), uint8(fIndex * 90));
		FillRect(Bounds());
		SetHighColor(0, 0, 0);
		SetDrawingMode(B_OP_OVER);
		DrawString(fText, BPoint(4, Bounds().bottom - 6));
		SetDrawingMode(B_OP_COPY);
		StrokeRect(Bounds());
	}

private:
	int fIndex;
	char fText[64];
};


struct RedrawFixture {
	RedrawFixture()
	{
		window = new BWindow(BRect(0, 0, 799, 599), "bench", B_TITLED_WINDOW, 0);
		root = new BView(window->Bounds(), "root", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		window->AddChild(root);
		// Five columns of ten tiles.
		for (int i = 0; i < 50; i++) {
			float left = float(i % 5) * 160;
			float top = float(i / 5) * 60;
			root->AddChild(new TileView(BRect(left, top, left + 159, top + 59), i));
		}
		window->Lock();
		window->UpdateIfNeeded();
		window->Unlock();
	}

	~RedrawFixture()
	{
		if (window->Lock())
			window->Quit();
	}

	BWindow* window;
	BView* root;
};


void
BM_FullRedraw800x600(benchmark::State& state)
{
	RedrawFixture fixture;
	for (auto _ : state) {
		fixture.window->Lock();
		fixture.root->Invalidate();
		fixture.window->UpdateIfNeeded();
		fixture.window->Unlock();
	}
	state.SetItemsProcessed(state.iterations() * 50);
	state.SetLabel("50 views with text");
}
BENCHMARK(BM_FullRedraw800x600)->Unit(benchmark::kMicrosecond);


void
BM_PartialRedrawOneTile(benchmark::State& state)
{
	RedrawFixture fixture;
	BView* tile = fixture.root->ChildAt(27);
	for (auto _ : state) {
		fixture.window->Lock();
		tile->Invalidate();
		fixture.window->UpdateIfNeeded();
		fixture.window->Unlock();
	}
}
BENCHMARK(BM_PartialRedrawOneTile)->Unit(benchmark::kMicrosecond);


// The same label again and again, as a list measures its rows on each draw.
void
BM_StringWidthRepeated(benchmark::State& state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(be_plain_font->StringWidth("A saved query name (1234)"));
}
BENCHMARK(BM_StringWidthRepeated);


// A new text every time: the shaping itself.
void
BM_StringWidthDistinct(benchmark::State& state)
{
	char text[64];
	uint64 counter = 0;
	for (auto _ : state) {
		snprintf(text, sizeof(text), "A saved query name (%llu)",
			static_cast<unsigned long long>(counter++));
		benchmark::DoNotOptimize(be_plain_font->StringWidth(text));
	}
}
BENCHMARK(BM_StringWidthDistinct);

}	// namespace
