// Editor worlds and editing: viewports-only ticks reach only the actors that ask for them; property-change
// notices (plain and chained) reach the object and the global multicast; duplication hooks; the asset
// registry's events; package dirty marks, the save prompt and viewport redraws as recorded; the editor flag.
#include "Engine/EngineTestHelpers.h"

#include "Core/Misc/CoreGlobals.h"
#include "Engine/Assets/AssetRegistry.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Editor/EditorEngine.h"
#include "Engine/Editor/EditorFileUtils.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Object/UObject/ObjectDuplication.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Tests editor-side engine behaviour with small probe classes that count ticks or append a string
// when a hook runs on them. A test drives the engine through a world, a notification, a
// duplication or a global service, then compares the counters or strings with the exact expected
// result, so extra calls fail as well as absent ones. Some of the state is process-wide: the
// delegates, the asset registry, the recorded prompts and the editor mode. Tests therefore unhook
// their lambdas, which refer to local variables, and switch the editor mode off again before they
// return.
class UEditorTestTickComponent : public UActorComponent
{
	KCLASS(UEditorTestTickComponent, UActorComponent)

public:
	UEditorTestTickComponent() { PrimaryComponentTick.bCanEverTick = true; }
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override { ++Ticks; }
	int32 Ticks = 0;
};

class AEditorTestActor : public AActor
{
	KCLASS(AEditorTestActor, AActor)

public:
	AEditorTestActor() { PrimaryActorTick.bCanEverTick = true; }
	// The answer comes from a field, so one class can play both the asking and the quiet actor. It
	// defaults to false.
	bool ShouldTickIfViewportsOnly() const override { return bTickInViewports; }
	void Tick(float DeltaSeconds) override { ++Ticks; }
	bool bTickInViewports = false;
	int32 Ticks = 0;
};

struct FEditorTestSettings
{
	// Names the members that a property chain can reach inside the struct, such as Settings then
	// Speed.
	KSTRUCT(FEditorTestSettings, KPROPERTY(Speed, CPF_Edit), KPROPERTY(Name, CPF_Edit))
	bool operator==(const FEditorTestSettings&) const = default;

	float Speed = 1.f;
	FString Name;
};

class UEditorTestObject : public UObject
{
	// Scratch is transient so that duplication has something to leave out. Calls is not listed as
	// a property, so a duplicate starts with an empty record of its own.
	KCLASS(UEditorTestObject, UObject, KPROPERTY(Count, CPF_Edit), KPROPERTY(Settings, CPF_Edit), KPROPERTY(Scratch, CPF_Edit | CPF_Transient))

public:
	int32 Count = 0;
	FEditorTestSettings Settings;
	int32 Scratch = 0;

	void PostEditChangeProperty(FPropertyChangedEvent& Event) override
	{
		// The member is the property on the object itself, the second name is the innermost one
		// that changed. A plain Count change gives "plain:Count.Count", Speed inside Settings
		// gives "plain:Settings.Speed".
		Calls.push_back("plain:" + Event.GetMemberPropertyName().ToString().ToStdString() + "." + Event.GetPropertyName().ToString().ToStdString());
		Super::PostEditChangeProperty(Event);
	}
	void PostEditChangeChainProperty(FPropertyChangedChainEvent& Event) override
	{
		// Recorded before Super runs, so the chain entry stands ahead of the plain entry from the
		// same change.
		Calls.push_back("chain:" + std::to_string(Event.PropertyChain.Num()));
		Super::PostEditChangeChainProperty(Event);
	}
	void PreDuplicate() override { Calls.push_back("pre-duplicate"); }
	void PostDuplicate(bool bDuplicateForPIE) override { Calls.push_back(bDuplicateForPIE ? "post-duplicate:pie" : "post-duplicate"); }

	std::vector<std::string> Calls;
};

TEST(EditorTest, AnEditorWorldsViewportsTickOnlyTheActorsThatAsk)
{
	// The world has not begun play, so the actor ticks counted below come from the viewports-only
	// path.
	EngineTest::FTestWorld World(false, EWorldType::Editor);
	ASSERT_TRUE(World->IsEditorWorld());
	AEditorTestActor* Asking = World->SpawnActor<AEditorTestActor>();
	Asking->bTickInViewports = true;
	UEditorTestTickComponent* Component = NewObject<UEditorTestTickComponent>(Asking);
	Component->RegisterComponent();
	AEditorTestActor* Quiet = World->SpawnActor<AEditorTestActor>();
	UEditorTestTickComponent* QuietComponent = NewObject<UEditorTestTickComponent>(Quiet);
	QuietComponent->RegisterComponent();

	// Three frames and an exact count of 3 show one tick per frame, neither skipped nor doubled.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		World->Tick(LEVELTICK_ViewportsOnly, 0.1f);
	}
	EXPECT_EQ(Asking->Ticks, 3);
	EXPECT_EQ(Component->Ticks, 3) << "its components tick with it";
	EXPECT_EQ(Quiet->Ticks, 0);
	EXPECT_EQ(QuietComponent->Ticks, 0);

	// bTickInViewports is still true here, so it is the disabled tick alone that holds the count
	// at 3.
	Asking->SetActorTickEnabled(false);
	World->Tick(LEVELTICK_ViewportsOnly, 0.1f);
	EXPECT_EQ(Asking->Ticks, 3) << "a disabled tick stays off";
	// Enabled again, so the unchanged count after the full tick is due to the tick type and not to
	// the switch.
	Asking->SetActorTickEnabled(true);
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Asking->Ticks, 3) << "a full tick before play ticks nobody";

	// A game world never ticks actors before play, whatever they answer.
	EngineTest::FTestWorld Game(false, EWorldType::Game);
	AEditorTestActor* InGame = Game->SpawnActor<AEditorTestActor>();
	InGame->bTickInViewports = true;
	Game->Tick(LEVELTICK_ViewportsOnly, 0.1f);
	EXPECT_EQ(InGame->Ticks, 0);
}

TEST(EditorTest, PropertyChangesReachTheObjectAndTheGlobalMulticast)
{
	UEditorTestObject* Object = NewObject<UEditorTestObject>();
	std::vector<std::string> Global;
	const FDelegateHandle Handle = FCoreUObjectDelegates::OnObjectPropertyChanged.AddLambda(
		[&Global, Object](UObject* Changed, FPropertyChangedEvent& Event) {
			// The multicast is global and hears changes to other objects too, so the filter keeps
			// Global to this test's object.
			if (Changed == Object)
			{
				Global.push_back(Event.GetPropertyName().ToString().ToStdString());
			}
		});

	// The caller writes the value first and then reports it by property name.
	Object->Count = 5;
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Object, FName(TEXT("Count"))));
	EXPECT_EQ(Object->Calls, (std::vector<std::string>{"plain:Count.Count"}));

	// A member inside a struct member: the chain runs from the object's member down.
	Object->Calls.clear();
	Object->Settings.Speed = 3.f;
	// Names run from the outermost member inwards. Two links give "chain:2", and the global
	// multicast receives the innermost name, Speed.
	EXPECT_TRUE(PropertyEditing::NotifyChainPropertyChanged(Object, {FName(TEXT("Settings")), FName(TEXT("Speed"))}));
	EXPECT_EQ(Object->Calls, (std::vector<std::string>{"chain:2", "plain:Settings.Speed"}));
	EXPECT_EQ(Global, (std::vector<std::string>{"Count", "Speed"}));

	// Global is deliberately not cleared: its size staying at 2 proves that the failing notices
	// below broadcast nothing.
	Object->Calls.clear();
	EXPECT_FALSE(PropertyEditing::NotifyPropertyChanged(Object, FName(TEXT("Missing"))));
	EXPECT_FALSE(PropertyEditing::NotifyChainPropertyChanged(Object, {FName(TEXT("Count")), FName(TEXT("Speed"))})) << "Count has no members";
	EXPECT_FALSE(PropertyEditing::NotifyChainPropertyChanged(Object, {}));
	EXPECT_FALSE(PropertyEditing::NotifyPropertyChanged(nullptr, FName(TEXT("Count"))));
	EXPECT_TRUE(Object->Calls.empty());
	EXPECT_EQ(Global.size(), 2u);
	// The lambda holds a reference to the local Global, so it must be gone before the test
	// returns.
	FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Handle);
	Object->MarkAsGarbage();
}

TEST(EditorTest, DuplicationCopiesThePropertiesAndRunsBothHooks)
{
	UEditorTestObject* Source = NewObject<UEditorTestObject>();
	// The values 7, "copied" and 9 differ from the defaults, so a copied property can be told from
	// one left alone.
	Source->Count = 7;
	Source->Settings.Name = TEXT("copied");
	Source->Scratch = 9;
	UEditorTestObject* Copy = DuplicateObject(Source, GetTransientPackage(), FName(TEXT("EditorTestCopy")));
	ASSERT_NE(Copy, nullptr);
	EXPECT_NE(Copy, Source);
	EXPECT_EQ(Copy->GetFName(), FName(TEXT("EditorTestCopy")));
	EXPECT_EQ(Copy->Count, 7);
	EXPECT_EQ(Copy->Settings.Name, FString(TEXT("copied")));
	EXPECT_EQ(Copy->Scratch, 0) << "transient properties are not copied";
	// The hooks are split between the objects: the source hears the start, the copy hears the end.
	// This is checked before the second duplication, which uses the same source.
	EXPECT_EQ(Source->Calls, (std::vector<std::string>{"pre-duplicate"}));
	EXPECT_EQ(Copy->Calls, (std::vector<std::string>{"post-duplicate"}));
	EXPECT_EQ(StaticDuplicateObject(nullptr, nullptr), nullptr);
	// The last argument reaches PostDuplicate as bDuplicateForPIE and selects the ":pie" entry.
	UObject* ForPlay = StaticDuplicateObject(Source, GetTransientPackage(), NAME_None, true);
	ASSERT_NE(ForPlay, nullptr);
	EXPECT_EQ(Cast<UEditorTestObject>(ForPlay)->Calls, (std::vector<std::string>{"post-duplicate:pie"}));
	// The casts give the braced list a single element type, without which the loop would not
	// compile.
	for (UObject* Object : {static_cast<UObject*>(Source), static_cast<UObject*>(Copy), ForPlay})
	{
		Object->MarkAsGarbage();
	}
}

TEST(EditorTest, RegistryEventsDirtyPackagesSavePromptsAndRedrawsAreRecorded)
{
	IAssetRegistry& Registry = IAssetRegistry::Get();
	// The registry is shared by the process. The reset brings back the loading state that the next
	// checks start from.
	Registry.ResetForTests();
	int32 FilesLoaded = 0;
	UObject* Updated = nullptr;
	const FDelegateHandle Loaded = Registry.OnFilesLoaded().AddLambda([&FilesLoaded]() { ++FilesLoaded; });
	const FDelegateHandle Changed = Registry.OnAssetUpdated().AddLambda([&Updated](UObject* Asset) { Updated = Asset; });
	EXPECT_TRUE(Registry.IsLoadingAssets());
	Registry.BroadcastFilesLoaded();
	EXPECT_FALSE(Registry.IsLoadingAssets());
	EXPECT_EQ(FilesLoaded, 1);

	UPackage* Package = CreatePackage(TEXT("/Game/EditorTest/Preset"));
	ASSERT_NE(Package, nullptr);
	// The package is the asset's outer, which is how GetPackage and MarkPackageDirty find it
	// later.
	UEditorTestObject* Asset = NewObject<UEditorTestObject>(Package, UEditorTestObject::StaticClass(), FName(TEXT("Preset")));
	Registry.BroadcastAssetUpdated(Asset);
	EXPECT_EQ(Updated, Asset);
	// Both lambdas refer to locals of this test, while the registry outlives it.
	Registry.OnFilesLoaded().Remove(Loaded);
	Registry.OnAssetUpdated().Remove(Changed);

	EXPECT_EQ(Asset->GetPackage(), Package);
	EXPECT_FALSE(Package->IsDirty());
	// Prompts pile up in a shared list, so it is emptied first to make the counts of 0 and 1 below
	// exact.
	FEditorFileUtils::ClearRecordedPrompts();
	const FText Title = FText::FromString(TEXT("Save Content"));
	const FText Message = FText::FromString(TEXT("Select Content to Save"));
	EXPECT_EQ(FEditorFileUtils::PromptForCheckoutAndSave({Package}, true, true, Title, Message), FEditorFileUtils::PR_Success)
		<< "nothing dirty, no prompt";
	EXPECT_TRUE(FEditorFileUtils::GetRecordedPrompts().IsEmpty());
	EXPECT_TRUE(Asset->MarkPackageDirty());
	EXPECT_TRUE(Package->IsDirty());
	EXPECT_FALSE(NewObject<UEditorTestObject>(nullptr)->GetPackage() == Package);
	// The same call as before, but the package is now dirty, so one prompt is recorded.
	FEditorFileUtils::PromptForCheckoutAndSave({Package}, true, true, Title, Message);
	ASSERT_EQ(FEditorFileUtils::GetRecordedPrompts().Num(), 1);
	EXPECT_EQ(FEditorFileUtils::GetRecordedPrompts()[0].Packages, (TArray<UPackage*>{Package}));
	EXPECT_EQ(FEditorFileUtils::GetRecordedPrompts()[0].Title.ToString(), FString(TEXT("Save Content")));
	EXPECT_EQ(FEditorFileUtils::GetRecordedPrompts()[0].Message.ToString(), FString(TEXT("Select Content to Save")));
	FEditorFileUtils::ClearRecordedPrompts();

	// Relies on earlier tests having left the editor mode off.
	EXPECT_FALSE(GIsEditor);
	EXPECT_EQ(GEditor, nullptr);
	SetEditorMode(true);
	EXPECT_TRUE(GIsEditor);
	ASSERT_NE(GEditor, nullptr);
	GEditor->RedrawAllViewports();
	// Both calls redraw, but passing false leaves the hit proxies alone: 2 redraws, 1
	// invalidation.
	GEditor->RedrawAllViewports(false);
	EXPECT_EQ(GEditor->GetRedrawCount(), 2);
	EXPECT_EQ(GEditor->GetHitProxyInvalidationCount(), 1);
	// Turning the mode off also clears GEditor, so the pointer must not be kept across this call.
	SetEditorMode(false);
	EXPECT_FALSE(GIsEditor);
	EXPECT_EQ(GEditor, nullptr);
}
