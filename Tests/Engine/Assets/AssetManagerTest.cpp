// The asset manager and the streamable manager: primary asset types scanned from Content/,
// synchronous and asynchronous loads (completion on a later frame), bundles, unknown ids, paths
// that try to leave Content/, and the engine's configured asset manager with its initial loading.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Object/UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

// Exercises the asset manager from the scan of content folders to finished loads. The fixture
// writes config and JSON assets into a temporary project, and its manager's StartInitialLoading
// scans them into a table of primary asset ids and paths. Load requests return handles that stay
// pending until the streamable manager is ticked, waited on or flushed, so tests call Frame to see
// the state before and after a step. This item class is the primary asset being scanned. The last
// but one test runs the whole engine loop, which creates the manager itself.
class UAssetManagerTestItem : public UPrimaryDataAsset
{
	KCLASS(UAssetManagerTestItem, UPrimaryDataAsset, KPROPERTY(Value), KPROPERTY(IdName))

public:
	int32 Value = 0;
	// When set, the asset reports this name in its id instead of its object name.
	FName IdName;

	FPrimaryAssetId GetPrimaryAssetId() const override
	{
		// The class default object is no asset of its own, so it reports an empty id.
		if (IsTemplate())
		{
			return FPrimaryAssetId();
		}
		return FPrimaryAssetId(FPrimaryAssetType(TEXT("TestItem")), IdName.IsNone() ? GetFName() : IdName);
	}
};

// A plain data asset without a primary id. It serves as the target of a bundle and as the file of
// another class that a scan has to pass over.
class UAssetManagerTestIcon : public UDataAsset
{
	KCLASS(UAssetManagerTestIcon, UDataAsset, KPROPERTY(Size))

public:
	int32 Size = 0;
};

// The asset manager class named by the engine config in the engine test.
class UAssetManagerTestManager : public UAssetManager
{
	KCLASS(UAssetManagerTestManager, UAssetManager)

public:
	// Both numbers are read by the engine test after startup: how often initial loading ran, and
	// how many ids were known by then.
	int32 InitialLoadingCalls = 0;
	int32 IdsSeenAtInitialLoading = 0;

	void StartInitialLoading() override
	{
		// The base call does the scan, so it has to come first; counting before it would find no
		// ids.
		Super::StartInitialLoading();
		++InitialLoadingCalls;
		TArray<FPrimaryAssetId> Ids;
		GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("TestItem")), Ids);
		IdsSeenAtInitialLoading = Ids.Num();
	}
};

namespace
{
	// Loaded assets stay in memory for the whole run, so each test uses a folder of its own.
	std::string UniqueRoot()
	{
		// Shared by the fixture and the engine test, which both take their folder from here, so
		// their names can't collide.
		static std::atomic<int> Counter{0};
		return "AM" + std::to_string(Counter++);
	}

	class AssetManagerTest : public ::testing::Test
	{
	protected:
		// The order matters. Config and assets must be on disk before the settings are reloaded,
		// and the settings must be current before StartInitialLoading scans the directories they
		// name.
		void SetUp() override
		{
			UAssetManagerTestItem::StaticClass();
			UAssetManagerTestIcon::StaticClass();
			UAssetManagerTestManager::StaticClass();
			ContentLoader::InstallLoaderHooks();
			Root = UniqueRoot();
			Project.Write("Config/DefaultGame.ini",
				"[/Script/Engine.AssetManagerSettings]\n"
				"+PrimaryAssetTypesToScan=(PrimaryAssetType=\"TestItem\",AssetBaseClass=\"/Script/KestruneGame.AssetManagerTestItem\","
				"Directories=((Path=\"/Game/" + Root + "/Items\")))\n");
			// Two items, one directly in the scanned folder and one a level deeper. The deeper one
			// also carries a Client bundle pointing at an icon that lies outside the scanned
			// folder.
			WriteItem("Items/Sword", 7);
			WriteItem("Items/Sub/Shield", 3, "\"$Bundles\": {\"Client\": [\"/Game/" + Root + "/Icons/ShieldIcon.ShieldIcon\"]},");
			// Another kind of asset in a scanned folder is not a primary asset of the type.
			Project.Write("Content/" + Root + "/Items/Note.json", R"({"$Class": "/Script/KestruneGame.AssetManagerTestIcon", "Size": 1})");
			Project.Write("Content/" + Root + "/Icons/ShieldIcon.json", R"({"$Class": "/Script/KestruneGame.AssetManagerTestIcon", "Size": 64})");
			// The settings object is the class default and outlives the test, so without a reload
			// it would still name the folder of an earlier test.
			GetMutableDefault<UAssetManagerSettings>()->ReloadConfig();
			Manager = NewObject<UAssetManager>();
			// No other object refers to this manager, so it is rooted to survive garbage
			// collection until TearDown unroots it.
			Manager->AddToRoot();
			Manager->StartInitialLoading();
		}
		void TearDown() override
		{
			Manager->RemoveFromRoot();
			Manager->MarkAsGarbage();
		}

		// Extra is raw JSON placed right after the opening brace, so a caller has to end it with a
		// comma of its own.
		void WriteItem(const std::string& Relative, int Value, const std::string& Extra = "")
		{
			Project.Write("Content/" + Root + "/" + Relative + ".json",
				"{" + Extra + "\"$Class\": \"/Script/KestruneGame.AssetManagerTestItem\", \"Value\": " + std::to_string(Value) + "}");
		}
		// Builds the full object path by repeating the last part as the object name: in folder
		// AM0, Items/Sub/Shield becomes /Game/AM0/Items/Sub/Shield.Shield.
		FString Path(const std::string& Relative) const
		{
			const std::string Name = std::filesystem::path(Relative).filename().string();
			return FString(("/Game/" + Root + "/" + Relative + "." + Name).c_str());
		}
		static FPrimaryAssetId Id(const TCHAR* Name) { return FPrimaryAssetId(FPrimaryAssetType(TEXT("TestItem")), FName(Name)); }
		// One engine frame of the streamable manager.
		void Frame() { Manager->StreamableManager.Tick(EngineTest::FrameSeconds); }

		EngineTest::FTempProject Project;
		std::string Root;
		UAssetManager* Manager = nullptr;
	};
}

TEST_F(AssetManagerTest, ScanFindsTheTypesAssetsInSubFoldersAndSkipsOtherClasses)
{
	TArray<FPrimaryAssetId> Ids;
	ASSERT_TRUE(Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("TestItem")), Ids));
	// Note.json lies in the same folder but isn't counted, because its class is not the configured
	// base class.
	ASSERT_EQ(Ids.Num(), 2);
	// Shield comes first although Sword was written first, so the list doesn't follow the order in
	// which the files were made.
	EXPECT_EQ(Ids[0], Id(TEXT("Shield")));
	EXPECT_EQ(Ids[1], Id(TEXT("Sword")));
	EXPECT_EQ(Manager->GetPrimaryAssetPath(Id(TEXT("Sword"))).ToString(), Path("Items/Sword"));
	EXPECT_EQ(Manager->GetPrimaryAssetIdForPath(FSoftObjectPath(Path("Items/Sub/Shield"))), Id(TEXT("Shield")));
	// An asset of the wrong class and a name that doesn't exist look the same to the caller: both
	// give a null path.
	EXPECT_TRUE(Manager->GetPrimaryAssetPath(Id(TEXT("Note"))).IsNull());
	EXPECT_TRUE(Manager->GetPrimaryAssetPath(Id(TEXT("Nope"))).IsNull());
	// Scanning reads the files but loads nothing.
	EXPECT_EQ(Manager->GetPrimaryAssetObject(Id(TEXT("Sword"))), nullptr);
	TArray<FPrimaryAssetId> Unknown;
	EXPECT_FALSE(Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("NoSuchType")), Unknown));
}

TEST_F(AssetManagerTest, TheAssetsOwnIdIsUsed)
{
	// The file is written after the initial scan, so the manager doesn't know it until the
	// explicit scan below.
	WriteItem("Items/Renamed", 1, "\"IdName\": \"Custom\",");
	TArray<FString> Paths;
	Paths.Add(FString(("/Game/" + Root + "/Items/Renamed.Renamed").c_str()));
	// The scan takes the path of a single asset as well as a folder, and returns the number of
	// assets it found.
	EXPECT_EQ(Manager->ScanPathsForPrimaryAssets(FPrimaryAssetType(TEXT("TestItem")), Paths, UAssetManagerTestItem::StaticClass()), 1);
	EXPECT_EQ(Manager->GetPrimaryAssetPath(Id(TEXT("Custom"))).ToString(), Path("Items/Renamed"));
	// The file's own name must not be registered as a second id beside Custom.
	EXPECT_TRUE(Manager->GetPrimaryAssetPath(Id(TEXT("Renamed"))).IsNull());
}

TEST_F(AssetManagerTest, AsyncLoadCompletesOnALaterFrame)
{
	int32 Completions = 0;
	TSharedPtr<FStreamableHandle> Handle =
		Manager->LoadPrimaryAsset(Id(TEXT("Sword")), TArray<FName>(), FStreamableDelegate::CreateLambda([&Completions]() { ++Completions; }));
	ASSERT_TRUE(Handle.IsValid());
	// The request was only queued. Neither the asset nor the callback may show up before the next
	// frame.
	EXPECT_FALSE(Handle->HasLoadCompleted());
	EXPECT_EQ(Completions, 0);
	EXPECT_EQ(Manager->GetPrimaryAssetObject(Id(TEXT("Sword"))), nullptr);

	Frame();
	EXPECT_TRUE(Handle->HasLoadCompleted());
	EXPECT_EQ(Completions, 1);
	const UAssetManagerTestItem* Sword = Manager->GetPrimaryAssetObject<UAssetManagerTestItem>(Id(TEXT("Sword")));
	ASSERT_NE(Sword, nullptr);
	EXPECT_EQ(Sword->Value, 7);
	EXPECT_EQ(Handle->GetLoadedAsset(), Sword);

	// A second frame would raise the count to 2 if the finished handle were still in the queue.
	Frame();
	EXPECT_EQ(Completions, 1) << "a handle completes once";
}

TEST_F(AssetManagerTest, BundlesLoadTheirPathsOnlyWhenAskedFor)
{
	const FSoftObjectPath Icon(FString(("/Game/" + Root + "/Icons/ShieldIcon.ShieldIcon").c_str()));
	// The bundle's paths are known from the scan, before the item itself is loaded.
	ASSERT_EQ(Manager->GetAssetBundleEntries(Id(TEXT("Shield")), FName(TEXT("Client"))).Num(), 1);

	TSharedPtr<FStreamableHandle> Plain = Manager->LoadPrimaryAsset(Id(TEXT("Shield")));
	Frame();
	ASSERT_TRUE(Plain && Plain->HasLoadCompleted());
	EXPECT_NE(Manager->GetPrimaryAssetObject(Id(TEXT("Shield"))), nullptr);
	// ResolveObject finds an object only if it is already in memory, so null shows that the plain
	// load left the icon alone.
	EXPECT_EQ(Icon.ResolveObject(), nullptr);

	TArray<FName> Bundles;
	Bundles.Add(FName(TEXT("Client")));
	// The item is in memory by now, yet asking for it with a bundle still has to load the icon.
	TSharedPtr<FStreamableHandle> WithBundle = Manager->LoadPrimaryAsset(Id(TEXT("Shield")), Bundles);
	Frame();
	ASSERT_TRUE(WithBundle && WithBundle->HasLoadCompleted());
	const UAssetManagerTestIcon* Loaded = Cast<UAssetManagerTestIcon>(Icon.ResolveObject());
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->Size, 64);
	TArray<FSoftObjectPath> Requested;
	WithBundle->GetRequestedAssets(Requested);
	// The item and its icon.
	EXPECT_EQ(Requested.Num(), 2);
}

TEST_F(AssetManagerTest, UnknownIdsAreSkippedAndLogged)
{
	FScopedLogCapture Capture(false);
	int32 Completions = 0;
	TSharedPtr<FStreamableHandle> None = Manager->LoadPrimaryAsset(Id(TEXT("Nope")), TArray<FName>(),
		FStreamableDelegate::CreateLambda([&Completions]() { ++Completions; }));
	// With nothing left to load there is no handle, so a caller has to test the result before
	// using it. The callback isn't run either: the count of 1 further down would otherwise be 2.
	EXPECT_FALSE(None.IsValid());
	EXPECT_TRUE(Capture.Contains(TEXT("unknown primary asset id 'TestItem:Nope'")));

	TArray<FPrimaryAssetId> Mixed;
	Mixed.Add(Id(TEXT("Nope")));
	Mixed.Add(Id(TEXT("Sword")));
	Mixed.Add(Id(TEXT("Shield")));
	// The unknown id is dropped and the other two go into one combined handle, which calls the
	// delegate once for the whole group.
	TSharedPtr<FStreamableHandle> Handle =
		Manager->LoadPrimaryAssets(Mixed, TArray<FName>(), FStreamableDelegate::CreateLambda([&Completions]() { ++Completions; }));
	ASSERT_TRUE(Handle.IsValid());
	EXPECT_TRUE(Handle->IsCombinedHandle());
	Frame();
	EXPECT_TRUE(Handle->HasLoadCompleted());
	EXPECT_EQ(Completions, 1);
	TArray<UObject*> Loaded;
	Handle->GetLoadedAssets(Loaded);
	// The skipped id leaves no null entry behind, unlike a known path whose file is missing.
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_NE(Loaded[0], nullptr);
	EXPECT_NE(Loaded[1], nullptr);
}

TEST_F(AssetManagerTest, LoadsOfTypeCoverEveryScannedAsset)
{
	TSharedPtr<FStreamableHandle> Handle = Manager->LoadPrimaryAssetsWithType(FPrimaryAssetType(TEXT("TestItem")));
	ASSERT_TRUE(Handle.IsValid());
	// Waiting completes the load on the spot, so no frame is needed.
	EXPECT_EQ(Handle->WaitUntilComplete(), EAsyncPackageState::Complete);
	int32 LoadedCount = 0;
	int32 RequestedCount = 0;
	Handle->GetLoadedCount(LoadedCount, RequestedCount);
	EXPECT_EQ(LoadedCount, 2);
	EXPECT_EQ(RequestedCount, 2);
}

TEST_F(AssetManagerTest, PathsThatLeaveContentNeverLoad)
{
	FScopedLogCapture Capture(false);
	// A ".." path is refused as a path already.
	EXPECT_FALSE(Manager->StreamableManager.RequestAsyncLoad(FSoftObjectPath(FString(TEXT("/Game/../Config/DefaultGame"))), FStreamableDelegate()).IsValid());

	// A link inside Content/ to a file outside it: scanned or loaded, it is refused.
	Project.Write("Outside/Secret.json", R"({"$Class": "/Script/KestruneGame.AssetManagerTestItem", "Value": 99})");
	// The link has an ordinary name inside the scanned folder; only its target lies elsewhere. A
	// check of the path text alone would let it through.
	const std::filesystem::path Link = Project.GetRoot() / "Content" / Root / "Items" / "Secret.json";
	std::filesystem::create_symlink(Project.GetRoot() / "Outside" / "Secret.json", Link);
	TArray<FString> Folder;
	Folder.Add(FString(("/Game/" + Root + "/Items").c_str()));
	// The scan covers the whole folder, so it meets the link in the same way as the real items
	// beside it.
	Manager->ScanPathsForPrimaryAssets(FPrimaryAssetType(TEXT("TestItem")), Folder, UAssetManagerTestItem::StaticClass());
	EXPECT_TRUE(Manager->GetPrimaryAssetPath(Id(TEXT("Secret"))).IsNull());

	// Goes round the scan and asks for the path directly. The path itself is well formed, so a
	// handle is given out; the refusal comes during loading, as a completed handle with no asset
	// and a line in the log.
	TSharedPtr<FStreamableHandle> Handle = Manager->StreamableManager.RequestAsyncLoad(FSoftObjectPath(Path("Items/Secret")));
	ASSERT_TRUE(Handle.IsValid());
	Frame();
	EXPECT_TRUE(Handle->HasLoadCompleted());
	EXPECT_EQ(Handle->GetLoadedAsset(), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("outside the content folder")));
}

TEST_F(AssetManagerTest, MissingAssetCompletesWithANullEntry)
{
	FScopedLogCapture Capture(false);
	TArray<FSoftObjectPath> Paths;
	Paths.Add(FSoftObjectPath(Path("Items/Missing")));
	Paths.Add(FSoftObjectPath(Path("Items/Sword")));
	// One path fails and one loads. The handle still completes, and its results keep the order of
	// the request, so the null at index 0 belongs to the missing file.
	TSharedPtr<FStreamableHandle> Handle = Manager->StreamableManager.RequestAsyncLoad(Paths);
	Frame();
	TArray<UObject*> Loaded;
	Handle->GetLoadedAssets(Loaded);
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded[0], nullptr);
	EXPECT_NE(Loaded[1], nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("did not load")));
}

TEST_F(AssetManagerTest, SynchronousLoadsReturnAtOnce)
{
	// No frame runs in this test; the object is there when the call returns.
	UObject* Sword = Manager->StreamableManager.LoadSynchronous(FSoftObjectPath(Path("Items/Sword")));
	ASSERT_NE(Sword, nullptr);
	EXPECT_EQ(Cast<UAssetManagerTestItem>(Sword)->Value, 7);
	// The soft pointers' loader reaches the same asset.
	TSoftObjectPtr<UAssetManagerTestItem> Soft{FSoftObjectPath(Path("Items/Sub/Shield"))};
	const UAssetManagerTestItem* Shield = Soft.LoadSynchronous();
	ASSERT_NE(Shield, nullptr);
	EXPECT_EQ(Shield->Value, 3);
	// An empty path gives null.
	EXPECT_EQ(Manager->StreamableManager.LoadSynchronous(FSoftObjectPath()), nullptr);
}

TEST_F(AssetManagerTest, HigherPriorityCompletesFirstAndLateRequestsWaitAFrame)
{
	TArray<FString> Order;
	TSharedPtr<FStreamableHandle> Late;
	FStreamableManager& Streamable = Manager->StreamableManager;
	// The low priority request is made first, so finishing second shows that priority decides and
	// not the order of asking.
	TSharedPtr<FStreamableHandle> Low = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sword")),
		FStreamableDelegate::CreateLambda([&]()
		{
			Order.Add(TEXT("Low"));
			// Asked for from a completion: it completes on the next frame.
			Late = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sub/Shield")),
				FStreamableDelegate::CreateLambda([&Order]() { Order.Add(TEXT("Late")); }));
		}),
		0);
	TSharedPtr<FStreamableHandle> High = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sub/Shield")),
		FStreamableDelegate::CreateLambda([&Order]() { Order.Add(TEXT("High")); }), 100);
	// High has already loaded the shield when Low's completion asks for it again. Late still has
	// to wait, since a request made during a tick isn't served by that same tick.
	Frame();
	ASSERT_EQ(Order.Num(), 2);
	EXPECT_EQ(Order[0], TEXT("High"));
	EXPECT_EQ(Order[1], TEXT("Low"));
	ASSERT_TRUE(Late.IsValid());
	EXPECT_FALSE(Late->HasLoadCompleted());
	Frame();
	ASSERT_EQ(Order.Num(), 3);
	EXPECT_EQ(Order[2], TEXT("Late"));
}

TEST_F(AssetManagerTest, StalledCanceledAndCombinedHandles)
{
	FStreamableManager& Streamable = Manager->StreamableManager;
	int32 Completions = 0;
	int32 Cancels = 0;
	// The final true creates the handle stalled: frames pass it by until StartStalledHandle is
	// called.
	TSharedPtr<FStreamableHandle> Stalled = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sword")),
		FStreamableDelegate::CreateLambda([&Completions]() { ++Completions; }), 0, false, true);
	Frame();
	EXPECT_FALSE(Stalled->HasLoadCompleted());
	// A wait that gives no time returns TimeOut and leaves the handle stalled, so it can still be
	// started afterwards.
	EXPECT_EQ(Stalled->WaitUntilComplete(0.f, false), EAsyncPackageState::TimeOut);
	Stalled->StartStalledHandle();
	Frame();
	EXPECT_TRUE(Stalled->HasLoadCompleted());
	EXPECT_EQ(Completions, 1);

	TSharedPtr<FStreamableHandle> Canceled = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sub/Shield")),
		FStreamableDelegate::CreateLambda([&Completions]() { ++Completions; }));
	// The cancel delegate has to be bound before CancelHandle, which is what triggers it. The
	// completion delegate must then stay silent, so Completions remains at 1 after the frame.
	Canceled->BindCancelDelegate(FStreamableDelegate::CreateLambda([&Cancels]() { ++Cancels; }));
	Canceled->CancelHandle();
	Frame();
	EXPECT_TRUE(Canceled->WasCanceled());
	EXPECT_FALSE(Canceled->HasLoadCompleted());
	EXPECT_EQ(Completions, 1);
	EXPECT_EQ(Cancels, 1);

	// Children that are already complete: the combined handle still completes on a later frame,
	// so that the delegate bound after creation runs.
	TArray<TSharedPtr<FStreamableHandle>> Children;
	// Stalled was started and completed above, which makes it the finished child this case needs.
	Children.Add(Stalled);
	TSharedPtr<FStreamableHandle> Combined = Streamable.CreateCombinedHandle(Children);
	ASSERT_TRUE(Combined.IsValid());
	Combined->BindCompleteDelegate(FStreamableDelegate::CreateLambda([&Completions]() { ++Completions; }));
	EXPECT_FALSE(Combined->HasLoadCompleted());
	Frame();
	EXPECT_TRUE(Combined->HasLoadCompleted());
	EXPECT_EQ(Completions, 2);
}

TEST_F(AssetManagerTest, HandlesOutliveTheirManager)
{
	// A streamable manager of its own, held by pointer so that the test can destroy it while
	// handles are still held.
	auto Streamable = std::make_unique<FStreamableManager>();
	// Never ticked, so it is still waiting when the manager goes; the synchronous request below is
	// already complete by then. The two cover both states a handle can be in at that moment.
	TSharedPtr<FStreamableHandle> Pending = Streamable->RequestAsyncLoad(FSoftObjectPath(Path("Items/Sword")), FStreamableDelegate(), 0, true);
	TSharedPtr<FStreamableHandle> Done = Streamable->RequestSyncLoad({FSoftObjectPath(Path("Items/Sub/Shield"))}, true);
	ASSERT_TRUE(Pending && Done);
	Streamable.reset();
	// Neither handle reaches back into the freed manager.
	Done->ReleaseHandle();
	// With no manager left to tick it, the handle finishes its own load when it is waited on.
	EXPECT_EQ(Pending->WaitUntilComplete(), EAsyncPackageState::Complete);
	EXPECT_NE(Pending->GetLoadedAsset(), nullptr);
	Pending->ReleaseHandle();
}

// Doesn't use the fixture, because the engine has to create the manager from its config. The files
// and the settings reload come before Loop.Init, since initial loading runs during it and scans
// what they describe.
TEST(AssetManagerEngineTest, TheEngineCreatesTheConfiguredAssetManagerAndTicksItsLoads)
{
	UAssetManagerTestManager::StaticClass();
	UAssetManagerTestItem::StaticClass();
	EngineTest::FTempProject Project;
	const std::string Root = UniqueRoot();
	Project.Write("Config/DefaultEngine.ini", "[/Script/Engine.Engine]\nAssetManagerClassName=/Script/KestruneGame.AssetManagerTestManager\n");
	Project.Write("Config/DefaultGame.ini",
		"[/Script/Engine.AssetManagerSettings]\n+PrimaryAssetTypesToScan=(PrimaryAssetType=\"TestItem\",Directories=((Path=\"/Game/" + Root + "\")))\n");
	Project.Write("Content/" + Root + "/Axe.json", R"({"$Class": "/Script/KestruneGame.AssetManagerTestItem", "Value": 5})");
	GetMutableDefault<UAssetManagerSettings>()->ReloadConfig();

	FEngineLoop Loop;
	FEngineLoopInitParams Params;
	// The loop neither waits for real time nor starts a game instance, as the test needs only
	// startup and one tick.
	Params.bPaceToWallClock = false;
	Params.bStartGameInstance = false;
	ASSERT_TRUE(Loop.Init(Params));
	UAssetManagerTestManager* Manager = Cast<UAssetManagerTestManager>(UAssetManager::GetIfInitialized());
	ASSERT_NE(Manager, nullptr);
	EXPECT_EQ(&UAssetManager::Get(), Manager);
	EXPECT_EQ(Manager->InitialLoadingCalls, 1);
	EXPECT_EQ(Manager->IdsSeenAtInitialLoading, 1) << "the scan ran before the override's own work";

	bool bDone = false;
	TSharedPtr<FStreamableHandle> Handle = UAssetManager::Get().LoadPrimaryAsset(FPrimaryAssetId(TEXT("TestItem:Axe")), TArray<FName>(),
		FStreamableDelegate::CreateLambda([&bDone]() { bDone = true; }));
	ASSERT_TRUE(Handle.IsValid());
	EXPECT_FALSE(bDone);
	// One engine tick has to reach the streamable manager; nothing else here completes the load.
	Loop.Tick();
	EXPECT_TRUE(bDone);
	Loop.Exit();
	// Exit gives up the manager and the collection frees it, after which the lookup must give null
	// and not a stale pointer.
	CollectGarbage();
	EXPECT_EQ(UAssetManager::GetIfInitialized(), nullptr);
}

TEST_F(AssetManagerTest, AFlushCompletesEveryQueuedLoadAndTheLoadsItsCallbacksStartEvenWhenOneFails)
{
	FScopedLogCapture Capture(false);
	FStreamableManager& Streamable = Manager->StreamableManager;
	TArray<FString> Order;
	TSharedPtr<FStreamableHandle> Chained;
	TSharedPtr<FStreamableHandle> Missing = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Missing")),
		FStreamableDelegate::CreateLambda([&Order]() { Order.Add(TEXT("Missing")); }));
	// Queued behind a load that fails, so its completion shows that the failure didn't stop the
	// flush.
	TSharedPtr<FStreamableHandle> Sword = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sword")),
		FStreamableDelegate::CreateLambda([&]() {
			Order.Add(TEXT("Sword"));
			// A load that a completion starts is waited for too.
			Chained = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sub/Shield")),
				FStreamableDelegate::CreateLambda([&Order]() { Order.Add(TEXT("Shield")); }));
		}));
	TSharedPtr<FStreamableHandle> Stalled = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sub/Shield")),
		FStreamableDelegate::CreateLambda([&Order]() { Order.Add(TEXT("Stalled")); }), 0, false, true);

	Streamable.FlushAsyncLoads();
	// Missing and Sword have the same priority and finish in the order they were asked for. Shield
	// follows because Sword's callback queued it during the flush. Stalled doesn't appear.
	EXPECT_EQ(Order, TArray<FString>({TEXT("Missing"), TEXT("Sword"), TEXT("Shield")}));
	EXPECT_TRUE(Missing->HasLoadCompleted());
	EXPECT_EQ(Missing->GetLoadedAsset(), nullptr);
	EXPECT_NE(Sword->GetLoadedAsset(), nullptr);
	ASSERT_TRUE(Chained.IsValid());
	EXPECT_TRUE(Chained->HasLoadCompleted());
	// A stalled handle is left for whoever starts it.
	EXPECT_FALSE(Stalled->HasLoadCompleted());
	Stalled->StartStalledHandle();
	Streamable.FlushAsyncLoads();
	EXPECT_TRUE(Stalled->HasLoadCompleted());
	EXPECT_EQ(Order.Last(), TEXT("Stalled"));
	// No handle may stay queued once the started one has been flushed too.
	EXPECT_EQ(Streamable.GetNumPendingHandles(), 0);

	// The global flush is the engine's asset manager's; this one is not it, so its queue stays.
	TSharedPtr<FStreamableHandle> Later = Streamable.RequestAsyncLoad(FSoftObjectPath(Path("Items/Sword")));
	if (UAssetManager::GetIfInitialized() != Manager)
	{
		FlushAsyncLoading();
		EXPECT_FALSE(Later->HasLoadCompleted());
	}
	// Flushing the manager itself completes the load that the global flush left in its queue.
	Streamable.FlushAsyncLoads();
	EXPECT_TRUE(Later->HasLoadCompleted());
}
