// One window, one view: blue until clicked, red after. The end-to-end test
// clicks it through a real X server and reads the screen.
#include <Application.h>
#include <DisplayServer.h>
#include <View.h>
#include <Window.h>

#include <cstdio>

namespace {

class ClickView : public BView {
public:
	ClickView(BRect frame)
		:
		BView(frame, "click", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override
	{
		SetHighColor(fClicked ? make_color(255, 0, 0) : make_color(0, 0, 255));
		FillRect(Bounds());
	}

	void MouseDown(BPoint) override
	{
		fClicked = true;
		Invalidate();
	}

private:
	bool fClicked = false;
};


class ClickApplication : public BApplication {
public:
	ClickApplication()
		:
		BApplication("application/x-vnd.Hollisk-ClickDemo")
	{
	}

	void ReadyToRun() override
	{
		auto* window = new BWindow(BRect(40, 40, 239, 189), "Hollisk click test",
			B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE);
		window->AddChild(new ClickView(window->Bounds()));
		window->Show();
		printf("shown\n");
		fflush(stdout);
	}
};

}	// namespace


int
main()
{
	platform::UseDisplayServer();
	ClickApplication application;
	application.Run();
	return 0;
}
