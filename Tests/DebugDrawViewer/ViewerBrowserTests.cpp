// The debug-draw viewer in a real browser: a known scene (a red box at the origin, a green line along
// +X, a blue line along +Y, a label that looks like markup) is exported as a server run exports it,
// the viewer's loopback server serves it, and headless Chromium renders the page. The screenshot must
// show the box at the centre and the lines where the engine's left-handed axes put them in the default
// view (seen from behind, left of and above the scene: +X goes up to the left, +Y up to the right); the
// page's DOM must count every kind as the export does and show the label as literal text. A truncated
// export, and a browser without WebGL, must be said in the status element.
#include "Core/Misc/FileHelper.h"
#include "Core/String/String.h"
#include "Engine/Debug/DebugDrawSnapshot.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
	namespace fs = std::filesystem;

	constexpr int Width = 800;
	constexpr int Height = 600;
	const char* const Label = "<img src=x onerror=alert(1)>";

	// The executable Name on PATH, or empty.
	std::string FindOnPath(const std::string& Name)
	{
		const char* Path = std::getenv("PATH");
		std::stringstream Folders(Path ? Path : "");
		std::string Folder;
		while (std::getline(Folders, Folder, ':'))
		{
			const fs::path Candidate = fs::path(Folder.empty() ? "." : Folder) / Name;
			if (::access(Candidate.c_str(), X_OK) == 0)
			{
				return Candidate.string();
			}
		}
		return std::string();
	}

	// Chromium from KESTRUNE_CHROMIUM, else "chromium" (Debian's) or "chromium-browser" on PATH.
	std::string FindChromium()
	{
		if (const char* Setting = std::getenv("KESTRUNE_CHROMIUM"); Setting && *Setting)
		{
			return Setting;
		}
		for (const char* Name : {"chromium", "chromium-browser"})
		{
			if (std::string Found = FindOnPath(Name); !Found.empty())
			{
				return Found;
			}
		}
		return std::string();
	}

	struct FProcessResult
	{
		int ExitCode = -1;
		std::string Out;
	};

	pid_t Spawn(const std::vector<std::string>& Args, int& OutReadFd)
	{
		int Pipe[2];
		if (pipe(Pipe) != 0)
		{
			return -1;
		}
		const pid_t Child = fork();
		if (Child == 0)
		{
			dup2(Pipe[1], STDOUT_FILENO);
			const int Null = ::open("/dev/null", O_WRONLY);
			dup2(Null, STDERR_FILENO);
			close(Pipe[0]);
			close(Pipe[1]);
			std::vector<char*> Argv;
			for (const std::string& Arg : Args)
			{
				Argv.push_back(const_cast<char*>(Arg.c_str()));
			}
			Argv.push_back(nullptr);
			execv(Argv[0], Argv.data());
			_exit(127);
		}
		close(Pipe[1]);
		OutReadFd = Pipe[0];
		return Child;
	}

	// Runs Args to the end (killed after TimeoutSeconds) and answers its exit code and standard output.
	FProcessResult Run(const std::vector<std::string>& Args, int TimeoutSeconds)
	{
		FProcessResult Result;
		int Fd = -1;
		const pid_t Child = Spawn(Args, Fd);
		if (Child < 0)
		{
			return Result;
		}
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
		pollfd Poll{Fd, POLLIN, 0};
		while (true)
		{
			const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
			if (Left <= 0 || poll(&Poll, 1, static_cast<int>(Left)) <= 0)
			{
				ADD_FAILURE() << Args[0] << " did not finish in " << TimeoutSeconds << " s";
				kill(Child, SIGKILL);
				break;
			}
			char Buffer[65536];
			const ssize_t Read = read(Fd, Buffer, sizeof(Buffer));
			if (Read <= 0)
			{
				break;
			}
			Result.Out.append(Buffer, static_cast<size_t>(Read));
		}
		close(Fd);
		int Status = 0;
		waitpid(Child, &Status, 0);
		Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
		return Result;
	}

	// The viewer's loopback server on a folder, for the length of a test.
	class FViewerServer
	{
	public:
		explicit FViewerServer(const fs::path& Folder)
		{
			const std::string Node = FindOnPath("node");
			if (Node.empty())
			{
				ADD_FAILURE() << "node is not installed (Tools/setup.sh installs it)";
				return;
			}
			Pid = Spawn({Node, std::string(KESTRUNE_VIEWER_DIR) + "/view", Folder.string()}, Fd);
			std::string Out;
			pollfd Poll{Fd, POLLIN, 0};
			static const std::regex Address("http://127\\.0\\.0\\.1:[0-9]+/");
			std::smatch Match;
			while (!std::regex_search(Out, Match, Address))
			{
				char Buffer[4096];
				ssize_t Read = 0;
				if (poll(&Poll, 1, 20000) <= 0 || (Read = read(Fd, Buffer, sizeof(Buffer))) <= 0)
				{
					ADD_FAILURE() << "the viewer printed no address: " << Out;
					return;
				}
				Out.append(Buffer, static_cast<size_t>(Read));
			}
			Url = Match.str();
		}
		~FViewerServer()
		{
			if (Pid > 0)
			{
				kill(Pid, SIGTERM);
				int Status = 0;
				waitpid(Pid, &Status, 0);
			}
			if (Fd >= 0)
			{
				close(Fd);
			}
		}
		FViewerServer(const FViewerServer&) = delete;
		FViewerServer& operator=(const FViewerServer&) = delete;

		const std::string& GetUrl() const { return Url; }

	private:
		pid_t Pid = -1;
		int Fd = -1;
		std::string Url;
	};

	// A temporary folder, removed at the end of the test.
	struct FTempFolder
	{
		FTempFolder()
		{
			static std::atomic<int> Counter{0};
			Path = fs::temp_directory_path() / ("kestrune-viewer-test-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
			fs::remove_all(Path);
			fs::create_directories(Path);
		}
		~FTempFolder()
		{
			std::error_code Ignored;
			fs::remove_all(Path, Ignored);
		}
		fs::path Path;
	};

	// Headless Chromium on Url: a screenshot into ScreenshotPath when given, else the DOM after the
	// page's scripts ran (on standard output).
	FProcessResult RunChromium(const std::string& Url, const fs::path& UserData, const std::string& ScreenshotPath,
		const std::vector<std::string>& Extra = {})
	{
		const std::string Chromium = FindChromium();
		if (Chromium.empty())
		{
			ADD_FAILURE() << "chromium is not installed (Tools/setup.sh installs it; KESTRUNE_CHROMIUM names another)";
			return FProcessResult();
		}
		std::vector<std::string> Args = {Chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
			// This machine's closed network: no background connections, updates or sync.
			"--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
			"--disable-sync", "--user-data-dir=" + UserData.string(), "--window-size=" + std::to_string(Width) + "," + std::to_string(Height),
			"--hide-scrollbars", "--virtual-time-budget=10000"};
		// Chromium will not start as root with its sandbox; the page is our own, on loopback.
		if (::geteuid() == 0)
		{
			Args.push_back("--no-sandbox");
		}
		Args.insert(Args.end(), Extra.begin(), Extra.end());
		Args.push_back(ScreenshotPath.empty() ? std::string("--dump-dom") : "--screenshot=" + ScreenshotPath);
		Args.push_back(Url);
		return Run(Args, 90);
	}

	// The known scene, exported as the server exports it. Answers the file.
	fs::path WriteScene(const fs::path& Folder)
	{
		FTestWorld World;
		UWorld* W = World.Get();
		UEngine* PreviousEngine = GEngine;
		GEngine = NewObject<UEngine>();
		FVisualLogger::Get().SetIsRecording(true);
		uint64 Serial = FVisualLogger::Get().GetLastSerial();

		DrawDebugBox(W, FVector(0.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0), FColor(255, 0, 0, 255), true);
		DrawDebugLine(W, FVector(0.0, 0.0, 0.0), FVector(400.0, 0.0, 0.0), FColor(0, 255, 0, 255), true);
		DrawDebugLine(W, FVector(0.0, 0.0, 0.0), FVector(0.0, 400.0, 0.0), FColor(0, 0, 255, 255), true);
		DrawDebugString(W, FVector(-400.0, -400.0, 0.0), FString(Label), nullptr, FColor(255, 255, 255, 255), 10.f, true);
		// One of each other kind, grey and out of the way, for the counts.
		const FColor Grey(128, 128, 128, 255);
		const FVector Corner(-380.0, -380.0, 0.0);
		DrawDebugSphere(W, Corner, 10.f, 8, Grey, true);
		DrawDebugCapsule(W, Corner, 15.f, 5.f, FQuat::Identity, Grey, true);
		DrawDebugCircle(W, Corner, 12.f, 12, Grey, true);
		DrawDebugPoint(W, Corner, 4.f, Grey, true);
		DrawDebugDirectionalArrow(W, Corner, Corner + FVector(0.0, 0.0, 20.0), 5.f, Grey, true);
		GEngine->AddOnScreenDebugMessage(uint64(-1), 10.f, FColor(255, 255, 0, 255), FString(TEXT("on <b>screen</b>")));
		UE_VLOG_SEGMENT(W, LogTemp, Log, Corner, Corner + FVector(10.0, 0.0, 0.0), Grey, TEXT("%s"), TEXT(""));
		World.Tick(0.1f);

		const fs::path File = Folder / "debug-draw-0001-000000.100s.json";
		EXPECT_TRUE(FDebugDrawSnapshot::Write(W, FString(File.string().c_str()), Serial));
		FVisualLogger::Get().SetIsRecording(false);
		GEngine = PreviousEngine;
		return File;
	}

	// Entries per kind as the export counts them.
	std::map<std::string, int> ExportCounts(const fs::path& File)
	{
		std::ifstream In(File);
		const nlohmann::json Root = nlohmann::json::parse(In);
		std::map<std::string, int> Counts;
		for (const auto& [Kind, Columns] : Root.at("drawing").items())
		{
			Counts[Kind] = static_cast<int>(Columns.at("start").size() / 3);
		}
		Counts["hudTexts"] = static_cast<int>(Root.at("hudTexts").at("text").size());
		Counts["onScreen"] = static_cast<int>(Root.at("onScreen").at("text").size());
		Counts["visualLog"] = static_cast<int>(Root.at("visualLog").at("shape").size());
		return Counts;
	}

	struct FImage
	{
		int W = 0, H = 0;
		std::vector<unsigned char> Rgb;

		const unsigned char* At(int X, int Y) const { return &Rgb[(static_cast<size_t>(Y) * W + X) * 3]; }

		// Pixels in [X0, X1) x [Y0, Y1) for which Test answers true.
		template <typename TTest>
		int Count(int X0, int Y0, int X1, int Y1, TTest&& Test) const
		{
			int Found = 0;
			for (int Y = std::max(0, Y0); Y < std::min(H, Y1); ++Y)
			{
				for (int X = std::max(0, X0); X < std::min(W, X1); ++X)
				{
					const unsigned char* P = At(X, Y);
					Found += Test(P[0], P[1], P[2]) ? 1 : 0;
				}
			}
			return Found;
		}
	};

	FImage LoadPng(const std::string& Path)
	{
		FImage Image;
		int Channels = 0;
		unsigned char* Data = stbi_load(Path.c_str(), &Image.W, &Image.H, &Channels, 3);
		if (Data)
		{
			Image.Rgb.assign(Data, Data + static_cast<size_t>(Image.W) * Image.H * 3);
			stbi_image_free(Data);
		}
		return Image;
	}

	bool IsRed(int R, int G, int B) { return R >= 150 && G <= 80 && B <= 80; }
	bool IsGreen(int R, int G, int B) { return G >= 150 && R <= 80 && B <= 80; }
	bool IsBlue(int R, int G, int B) { return B >= 150 && R <= 80 && G <= 80; }
}

TEST(DebugDrawViewer, ShowsTheSceneWithTheEnginesAxesCountsEveryKindAndKeepsTextsAsText)
{
	FTempFolder Data;
	FTempFolder Browser;
	const fs::path File = WriteScene(Data.Path);
	FViewerServer Server(Data.Path);
	ASSERT_FALSE(Server.GetUrl().empty());

	const std::string Screenshot = (Browser.Path / "shot.png").string();
	const FProcessResult Shot = RunChromium(Server.GetUrl(), Browser.Path / "profile-shot", Screenshot);
	ASSERT_TRUE(fs::exists(Screenshot)) << "exit " << Shot.ExitCode << ": " << Shot.Out;
	const FImage Image = LoadPng(Screenshot);
	ASSERT_EQ(Image.W, Width);
	ASSERT_EQ(Image.H, Height);

	const int CX = Width / 2, CY = Height / 2;
	// The box at the centre.
	EXPECT_GT(Image.Count(CX - 60, CY - 60, CX + 60, CY + 60, IsRed), 100);
	EXPECT_EQ(Image.Count(0, 0, CX - 80, Height, IsRed) + Image.Count(CX + 80, 0, Width, Height, IsRed), 0);
	// +X up to the left of the centre, +Y up to the right: a mirrored (right-handed) view swaps them.
	EXPECT_GT(Image.Count(0, 0, CX - 10, CY - 5, IsGreen), 40);
	EXPECT_EQ(Image.Count(CX + 10, 0, Width, Height, IsGreen), 0);
	EXPECT_GT(Image.Count(CX + 10, 0, Width, CY - 5, IsBlue), 40);
	EXPECT_EQ(Image.Count(0, 0, CX - 10, Height, IsBlue), 0);
	// Neither line runs below the centre (toward the camera).
	EXPECT_EQ(Image.Count(0, CY + 60, Width, Height, [](int R, int G, int B) { return IsGreen(R, G, B) || IsBlue(R, G, B); }), 0);
	// The background is the view's, not a blank page: its colour fills most of the view.
	const auto IsBackground = [](int R, int G, int B) { return std::abs(R - 27) <= 3 && std::abs(G - 30) <= 3 && std::abs(B - 36) <= 3; };
	EXPECT_GT(Image.Count(0, 0, Width, Height, IsBackground), Width * Height / 2);

	const FProcessResult Dom = RunChromium(Server.GetUrl(), Browser.Path / "profile-dom", std::string());
	ASSERT_EQ(Dom.ExitCode, 0);
	EXPECT_NE(Dom.Out.find("data-state=\"ready\""), std::string::npos) << Dom.Out;
	// Every kind counted as the export counts it.
	const std::map<std::string, int> Expected = ExportCounts(File);
	ASSERT_EQ(Expected.size(), 11u);
	static const std::regex Row("<tr data-kind=\"(\\w+)\"><th>\\w+</th><td class=\"count\">([0-9]+)</td></tr>");
	std::map<std::string, int> Shown;
	for (auto It = std::sregex_iterator(Dom.Out.begin(), Dom.Out.end(), Row); It != std::sregex_iterator(); ++It)
	{
		Shown[(*It)[1].str()] = std::stoi((*It)[2].str());
	}
	EXPECT_EQ(Shown, Expected) << Dom.Out;
	EXPECT_EQ(Expected.at("lines"), 2);
	EXPECT_EQ(Expected.at("boxes"), 1);
	EXPECT_EQ(Expected.at("strings"), 1);
	// The label and the on-screen message as literal text: no element was made from them.
	static const std::regex LabelElement("<div class=\"label[^\"]*\"[^>]*>&lt;img src=x onerror=alert\\(1\\)&gt;</div>");
	EXPECT_TRUE(std::regex_search(Dom.Out, LabelElement)) << Dom.Out;
	EXPECT_NE(Dom.Out.find("on &lt;b&gt;screen&lt;/b&gt;</li>"), std::string::npos) << Dom.Out;
	EXPECT_EQ(Dom.Out.find("<img"), std::string::npos);
	EXPECT_EQ(Dom.Out.find("<b>"), std::string::npos);
}

// A truncated export is reported, in plain text and in the status element; so is a browser without WebGL.
TEST(DebugDrawViewer, SaysWhenTheExportIsDamagedOrWebGLIsMissing)
{
	FTempFolder Data;
	FTempFolder Browser;
	const fs::path File = WriteScene(Data.Path);
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FString(File.string().c_str())));
	const std::string Whole(*Text);
	{
		std::ofstream Out(File, std::ios::trunc);
		Out << Whole.substr(0, Whole.size() / 2);
	}
	FViewerServer Server(Data.Path);
	ASSERT_FALSE(Server.GetUrl().empty());

	const FProcessResult Damaged = RunChromium(Server.GetUrl(), Browser.Path / "profile-damaged", std::string());
	ASSERT_EQ(Damaged.ExitCode, 0);
	static const std::regex ErrorStatus("<p id=\"status\" role=\"status\" data-state=\"error\">The snapshot [^<]* cannot be shown: it is not "
										"well-formed JSON \\(truncated or damaged\\)\\.</p>");
	EXPECT_TRUE(std::regex_search(Damaged.Out, ErrorStatus)) << Damaged.Out;
	EXPECT_NE(Damaged.Out.find("<p class=\"message\">The snapshot"), std::string::npos) << Damaged.Out;

	const FProcessResult NoWebGL = RunChromium(Server.GetUrl(), Browser.Path / "profile-nowebgl", std::string(), {"--disable-webgl"});
	ASSERT_EQ(NoWebGL.ExitCode, 0);
	EXPECT_NE(NoWebGL.Out.find("data-state=\"error\">This browser has no WebGL, so the drawing cannot be shown.</p>"), std::string::npos)
		<< NoWebGL.Out;
	EXPECT_NE(NoWebGL.Out.find("<p class=\"message\">This browser has no WebGL"), std::string::npos) << NoWebGL.Out;
}

#ifdef KESTRUNE_SERVER_BINARY
// End to end: the server hosts the floor-with-hole map with the navigation debug step showing the walkable
// tiles of the fifth pass, and the viewer shows its snapshot: green tile boxes all around the view's centre
// (the floor, seen from behind, left of and above) and none at the centre (the hole), the DOM counting what
// the export holds.
TEST(DebugDrawViewer, ShowsTheNavigationGridsWalkableTilesOfAServerRunAndNoneOverTheHole)
{
	FTempFolder Data;
	FTempFolder Browser;
	FTempFolder Project;
	fs::create_directory_symlink(fs::path(KESTRUNE_PROJECT_DIR) / "Config", Project.Path / "Config");
	fs::create_directory_symlink(fs::path(KESTRUNE_PROJECT_DIR) / "Content", Project.Path / "Content");
	const FProcessResult Run = ::Run({KESTRUNE_SERVER_BINARY, "--seconds", "10", "--fast", "--creatures", "0", "--map", "NavDebug_FloorWithHole",
										 "--nav-debug", "/Game/AISystem/Navigation/DA_NavDebugData_WalkableTiles", "--nav-debug-focus", "800,800,6450",
										 "--debug-draw-out", Data.Path.string(), "-ProjectDir=" + Project.Path.string()},
		240);
	ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
	fs::path File;
	for (const auto& Entry : fs::directory_iterator(Data.Path))
	{
		File = Entry.path();
	}
	ASSERT_FALSE(File.empty());
	const std::map<std::string, int> Expected = ExportCounts(File);
	ASSERT_EQ(Expected.at("boxes"), 240) << "16 x 16 floor tiles without the 4 x 4 of the hole";

	FViewerServer Server(Data.Path);
	ASSERT_FALSE(Server.GetUrl().empty());
	const std::string Screenshot = (Browser.Path / "grid.png").string();
	const FProcessResult Shot = RunChromium(Server.GetUrl(), Browser.Path / "profile-grid", Screenshot);
	ASSERT_TRUE(fs::exists(Screenshot)) << "exit " << Shot.ExitCode << ": " << Shot.Out;
	const FImage Image = LoadPng(Screenshot);
	ASSERT_EQ(Image.W, Width);
	ASSERT_EQ(Image.H, Height);
	const int CX = Width / 2, CY = Height / 2;
	const auto IsTileGreen = [](int R, int G, int B) { return G >= 120 && R <= 100 && B <= 100; };
	// The floor around the hole: green on every side of the centre.
	EXPECT_GT(Image.Count(0, 0, CX - 40, Height, IsTileGreen), 200) << "left";
	EXPECT_GT(Image.Count(CX + 40, 0, Width, Height, IsTileGreen), 200) << "right";
	EXPECT_GT(Image.Count(0, 0, Width, CY - 30, IsTileGreen), 200) << "above";
	EXPECT_GT(Image.Count(0, CY + 30, Width, Height, IsTileGreen), 200) << "below";
	// The hole at the centre: no tile box there.
	EXPECT_EQ(Image.Count(CX - 12, CY - 8, CX + 12, CY + 8, IsTileGreen), 0);

	const FProcessResult Dom = RunChromium(Server.GetUrl(), Browser.Path / "profile-grid-dom", std::string());
	ASSERT_EQ(Dom.ExitCode, 0);
	static const std::regex Row("<tr data-kind=\"(\\w+)\"><th>\\w+</th><td class=\"count\">([0-9]+)</td></tr>");
	std::map<std::string, int> Shown;
	for (auto It = std::sregex_iterator(Dom.Out.begin(), Dom.Out.end(), Row); It != std::sregex_iterator(); ++It)
	{
		Shown[(*It)[1].str()] = std::stoi((*It)[2].str());
	}
	EXPECT_EQ(Shown, Expected) << Dom.Out;
}
#endif
