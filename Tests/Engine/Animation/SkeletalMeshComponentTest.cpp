// Skeletal meshes as content, the skeletal mesh component (mesh and pose, sockets, snap attachment,
// leader pose, morph targets, materials, animation modes, editor updates, bounds), anim instances and
// montages with their sections.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Animation/AnimInstance.h"
#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Materials/Material.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Runs skeletal mesh components against small JSON assets and checks what they report. The fixture
// gives each test a temporary project and a content folder of its own; tests write assets there,
// load them by object path and put the loaded mesh on a component of a spawned actor. Time moves
// only when a test calls TickComponent, so playback positions can be worked out exactly from the
// ticks. This anim instance counts its initializations and adds up the seconds it was updated
// with, which shows whether a tick reached it.
class USkeletalMeshTestAnimInstance : public UAnimInstance
{
	KCLASS(USkeletalMeshTestAnimInstance, UAnimInstance)

public:
	void NativeInitializeAnimation() override { ++Initialized; }
	void NativeUpdateAnimation(float DeltaSeconds) override { Updated += DeltaSeconds; }
	int32 Initialized = 0;
	float Updated = 0.f;
};

// Adds nothing to its base. The body mesh names it as its post process class, so finding an
// instance of this type proves that the class path in the asset was resolved.
class USkeletalMeshTestPostProcessInstance : public UAnimInstance
{
	KCLASS(USkeletalMeshTestPostProcessInstance, UAnimInstance)
};

namespace
{
	class SkeletalMeshTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			for (UClass* Class : {USkeletalMesh::StaticClass(), UAnimMontage::StaticClass(), UAnimSequence::StaticClass(), UMaterial::StaticClass(),
					 USkeletalMeshTestAnimInstance::StaticClass(), USkeletalMeshTestPostProcessInstance::StaticClass()})
			{
				ASSERT_NE(Class, nullptr);
			}
			// The hooks go in before a test loads its first asset, since LoadObject has to find
			// the JSON files under Content/.
			ContentLoader::InstallLoaderHooks();
			Project.emplace();
			// The counter is static, so it goes on across the tests of one run. Without it two
			// tests would write SK_Body to the same object path, and the second could be given the
			// mesh the first had loaded.
			static int Counter = 0;
			Folder = "SkeletalTest" + std::to_string(Counter++);
		}
		// The project is an optional so that its lifetime runs from SetUp to TearDown and not with
		// the fixture object.
		void TearDown() override { Project.reset(); }

		void Write(const std::string& Name, const std::string& Json) const
		{
			Project->Write("Content/" + Folder + "/" + Name + ".json", Json);
		}
		// The asset name appears twice, as package and as object: SK_Body in the first folder
		// becomes /Game/SkeletalTest0/SK_Body.SK_Body.
		std::string PathOf(const std::string& Name) const { return "/Game/" + Folder + "/" + Name + "." + Name; }
		template <class T>
		T* Load(const std::string& Name, FString* OutError = nullptr) const
		{
			return LoadObject<T>(nullptr, FString(PathOf(Name).c_str()), OutError);
		}

		// Writes the material first, because the mesh refers to it by path and both files must
		// exist when the mesh is loaded. The bounds, the socket height of 160 and its yaw of 90
		// are the numbers the component test calculates with.
		USkeletalMesh* WriteAndLoadBody()
		{
			Write("M_Skin", R"({"$Class": "/Script/Engine.Material", "VectorParameters": {"SkinColor": {"R": 1, "G": 0.8, "B": 0.6, "A": 1}}})");
			Write("SK_Body", R"({"$Class": "/Script/Engine.SkeletalMesh",
  "Bounds": {"Min": {"X": -20, "Y": -20, "Z": 0}, "Max": {"X": 20, "Y": 20, "Z": 180}},
  "Sockets": [{"SocketName": "headSocket", "RelativeLocation": {"X": 0, "Y": 0, "Z": 160}, "RelativeRotation": {"Pitch": 0, "Yaw": 90, "Roll": 0}}],
  "Materials": [{"MaterialSlotName": "Skin", "MaterialInterface": ")" + PathOf("M_Skin") + R"("}],
  "MorphTargets": ["JawOpen", "Smile"],
  "PostProcessAnimBlueprint": "/Script/KestruneGame.SkeletalMeshTestPostProcessInstance"})");
			return Load<USkeletalMesh>("SK_Body");
		}

		std::optional<EngineTest::FTempProject> Project;
		std::string Folder;
	};
}

TEST_F(SkeletalMeshTest, TheComponentShowsTheMeshWithItsSocketsMaterialsAndBounds)
{
	USkeletalMesh* Body = WriteAndLoadBody();
	ASSERT_NE(Body, nullptr);
	EXPECT_TRUE(Body->HasMorphTarget(FName(TEXT("Smile"))));
	EngineTest::FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	USkeletalMeshComponent* Main = NewObject<USkeletalMeshComponent>(Actor);
	Actor->SetRootComponent(Main);
	Main->RegisterComponent();
	// Moving the actor off the origin makes the later checks tell world space from the mesh's own
	// space.
	Actor->SetActorLocation(FVector(100.0, 0.0, 0.0));
	EXPECT_EQ(Main->GetSkeletalMeshAsset(), nullptr);
	EXPECT_FALSE(Main->DoesSocketExist(FName(TEXT("headSocket"))));

	// The count is compared with its value here, so the test doesn't depend on how often
	// registration already started the pose.
	const int32 Inits = Main->GetPoseInitializationCount();
	Main->SetSkeletalMesh(Body);
	EXPECT_EQ(Main->GetSkeletalMeshAsset(), Body);
	EXPECT_EQ(Main->GetPoseInitializationCount(), Inits + 1) << "the pose starts over";
	// Passing false for the same mesh keeps the running pose, so the count stays where the first
	// call left it.
	Main->SetSkeletalMesh(Body, false);
	EXPECT_EQ(Main->GetPoseInitializationCount(), Inits + 1);
	// The mesh box runs from -20 to 20 in X; shifted by the actor's 100 it becomes 80 to 120,
	// while Y and Z stay as they are.
	EXPECT_TRUE(Main->Bounds.GetBox().Min.Equals(FVector(80.0, -20.0, 0.0), 1e-6));
	EXPECT_TRUE(Main->Bounds.GetBox().Max.Equals(FVector(120.0, 20.0, 180.0), 1e-6));
	ASSERT_TRUE(Main->DoesSocketExist(FName(TEXT("headSocket"))));
	EXPECT_TRUE(Main->GetSocketTransform(FName(TEXT("headSocket"))).GetLocation().Equals(FVector(100.0, 0.0, 160.0), 1e-6));

	// A hat snapped to the head socket follows it; it takes its pose from the body.
	USkeletalMeshComponent* Hat = NewObject<USkeletalMeshComponent>(Actor);
	// An offset that snapping must discard. If it survived, the hat would sit at (105, 5, 165) or
	// at a rotated variant of that.
	Hat->SetRelativeLocation(FVector(5.0, 5.0, 5.0));
	Hat->RegisterComponent();
	ASSERT_TRUE(Hat->AttachToComponent(Main, FAttachmentTransformRules::SnapToTargetIncludingScale, FName(TEXT("headSocket"))));
	EXPECT_TRUE(Hat->GetComponentLocation().Equals(FVector(100.0, 0.0, 160.0), 1e-6)) << *Hat->GetComponentLocation().ToString();
	// The yaw comes from the socket's relative rotation, as the actor itself isn't rotated.
	EXPECT_NEAR(Hat->GetComponentRotation().Yaw, 90.0, 1e-6);
	Actor->SetActorLocation(FVector(0.0, 0.0, 0.0));
	EXPECT_TRUE(Hat->GetComponentLocation().Equals(FVector(0.0, 0.0, 160.0), 1e-6));
	// Setting the leader also enters the hat in the leader's list of followers, and setting null
	// takes it out again, so both ends stay in step.
	Hat->SetLeaderPoseComponent(Main);
	EXPECT_EQ(Hat->GetLeaderPoseComponent(), Main);
	EXPECT_EQ(Main->GetFollowerPoseComponents(), (TArray<USkinnedMeshComponent*>{Hat}));
	Hat->SetLeaderPoseComponent(nullptr);
	EXPECT_TRUE(Main->GetFollowerPoseComponents().IsEmpty());

	// Material element 0 is the mesh's until overridden; a dynamic instance of it takes parameters.
	UMaterial* Skin = Load<UMaterial>("M_Skin");
	EXPECT_EQ(Main->GetMaterial(0), Skin);
	// The call also installs the new instance as the override of element 0, which is why the
	// colour below can be read back through GetMaterial(0).
	UMaterialInstanceDynamic* Dynamic = Main->CreateDynamicMaterialInstance(0);
	ASSERT_NE(Dynamic, nullptr);
	EXPECT_EQ(Dynamic->GetParent(), Skin);
	Dynamic->SetVectorParameterValue(FName(TEXT("SkinColor")), FLinearColor(0.2f, 0.1f, 0.f, 1.f));
	FLinearColor Color;
	ASSERT_TRUE(Cast<UMaterialInterface>(Main->GetMaterial(0))->GetVectorParameterValue(FName(TEXT("SkinColor")), Color));
	EXPECT_EQ(Color, FLinearColor(0.2f, 0.1f, 0.f, 1.f));
	// Dropping the overrides brings back the mesh's own material; the dynamic instance never
	// changed its parent.
	Main->EmptyOverrideMaterials();
	EXPECT_EQ(Main->GetMaterial(0), Skin);

	// Morph targets.
	Main->SetMorphTarget(FName(TEXT("JawOpen")), 0.5f);
	Main->SetMorphTarget(FName(TEXT("Smile")), 0.f);
	EXPECT_FLOAT_EQ(Main->GetMorphTarget(FName(TEXT("JawOpen"))), 0.5f);
	EXPECT_EQ(Main->GetMorphTargetWeights().Num(), 1) << "a zero weight is dropped";
	Main->ClearMorphTargets();
	EXPECT_TRUE(Main->GetMorphTargetWeights().IsEmpty());
}

TEST_F(SkeletalMeshTest, AnimationModesMakeTheirInstancesAndTheEditorUpdatesOnlyWhenAsked)
{
	USkeletalMesh* Body = WriteAndLoadBody();
	ASSERT_NE(Body, nullptr);
	Write("A_Idle", R"({"$Class": "/Script/Engine.AnimSequence", "SequenceLength": 2.0})");
	UAnimSequence* Idle = Load<UAnimSequence>("A_Idle");
	ASSERT_NE(Idle, nullptr);

	// The same steps run in a game world and in an editor world. They should differ only in
	// whether a tick advances the animation before editor updates are switched on.
	for (const EWorldType::Type WorldType : {EWorldType::Game, EWorldType::Editor})
	{
		EngineTest::FTestWorld World(true, WorldType);
		AActor* Actor = World->SpawnActor<AActor>();
		USkeletalMeshComponent* Mesh = NewObject<USkeletalMeshComponent>(Actor);
		Actor->SetRootComponent(Mesh);
		Mesh->SetSkeletalMesh(Body);
		Mesh->RegisterComponent();
		EXPECT_EQ(Mesh->GetAnimInstance(), nullptr) << "blueprint mode without a class";
		// The post process instance comes from the mesh asset, so it exists even though the
		// component has no anim class of its own.
		ASSERT_NE(Mesh->GetPostProcessInstance(), nullptr);
		EXPECT_TRUE(Mesh->GetPostProcessInstance()->IsA<USkeletalMeshTestPostProcessInstance>());
		EXPECT_EQ(Mesh->GetPostProcessInstance()->GetOwningComponent(), Mesh);

		Mesh->SetAnimInstanceClass(USkeletalMeshTestAnimInstance::StaticClass());
		auto* Instance = Cast<USkeletalMeshTestAnimInstance>(Mesh->GetAnimInstance());
		ASSERT_NE(Instance, nullptr);
		EXPECT_EQ(Instance->Initialized, 1);
		EXPECT_EQ(Instance->GetOwningActor(), Actor);
		Mesh->SetAnimInstanceClass(UMaterial::StaticClass());
		EXPECT_EQ(Mesh->GetAnimInstance(), nullptr) << "a class that is no anim instance leaves none";
		// The rejected class dropped the earlier instance, so the pointer has to be fetched again.
		// The new instance starts with Updated at 0, which the tick checks below rely on.
		Mesh->SetAnimInstanceClass(USkeletalMeshTestAnimInstance::StaticClass());
		Instance = Cast<USkeletalMeshTestAnimInstance>(Mesh->GetAnimInstance());
		ASSERT_NE(Instance, nullptr);

		const bool bEditor = WorldType == EWorldType::Editor;
		Mesh->TickComponent(0.5f, LEVELTICK_All, nullptr);
		EXPECT_FLOAT_EQ(Instance->Updated, bEditor ? 0.f : 0.5f) << (bEditor ? "editor" : "game");
		// Game: 0.5 + 0.5 = 1. Editor: the first tick was ignored, so only the second 0.5 counts.
		// The flag stays set, which lets the single animation below advance in the editor world
		// too.
		Mesh->SetUpdateAnimationInEditor(true);
		Mesh->TickComponent(0.5f, LEVELTICK_All, nullptr);
		EXPECT_FLOAT_EQ(Instance->Updated, bEditor ? 0.5f : 1.f);

		// One looping animation.
		Mesh->SetAnimationMode(EAnimationMode::AnimationSingleNode, false);
		Mesh->SetAnimation(Idle);
		Mesh->Play(true);
		UAnimSingleNodeInstance* Single = Mesh->GetSingleNodeInstance();
		ASSERT_NE(Single, nullptr);
		EXPECT_EQ(Single->GetAnimationAsset(), Idle);
		EXPECT_TRUE(Mesh->IsPlaying());
		EXPECT_TRUE(Single->IsLooping());
		// 2.5 seconds into a 2 second sequence wraps to 0.5.
		Mesh->TickComponent(2.5f, LEVELTICK_All, nullptr);
		EXPECT_NEAR(Single->GetCurrentTime(), 0.5f, 1e-5f) << "looped round";
		// The same sequence without looping: 3 seconds run past its 2 second length, so playing
		// ends instead of wrapping.
		Mesh->PlayAnimation(Idle, false);
		Mesh->TickComponent(3.f, LEVELTICK_All, nullptr);
		EXPECT_FALSE(Mesh->IsPlaying()) << "a single play stops at its end";

		// The single node instance belongs to the other mode. Back in blueprint mode with no
		// class, the component has no anim instance left.
		Mesh->SetAnimationMode(EAnimationMode::AnimationBlueprint);
		Mesh->SetAnimInstanceClass(nullptr);
		EXPECT_EQ(Mesh->GetAnimInstance(), nullptr);
		EXPECT_EQ(Mesh->AnimClass.Get(), nullptr);
	}
}

TEST_F(SkeletalMeshTest, MontagesPlayStopAndReportTheirSections)
{
	Write("AM_Attack", R"({"$Class": "/Script/Engine.AnimMontage", "SequenceLength": 3.0,
  "CompositeSections": [{"SectionName": "Windup", "StartTime": 0}, {"SectionName": "Swing", "StartTime": 0.8},
                        {"SectionName": "Recover", "StartTime": 1.5}]})");
	UAnimMontage* Attack = Load<UAnimMontage>("AM_Attack");
	ASSERT_NE(Attack, nullptr);
	struct FRow
	{
		const char* Section;
		int32 Index;
		float Length;
	};
	// A section lasts until the next one starts, and the last until the end of the montage: 1.5 -
	// 0.8 = 0.7 for Swing, 3.0 - 1.5 = 1.5 for Recover. An unknown name gives INDEX_NONE, and
	// asking for the length of that index gives 0.
	for (const FRow& Row : {FRow{"Windup", 0, 0.8f}, FRow{"Swing", 1, 0.7f}, FRow{"Recover", 2, 1.5f}, FRow{"Missing", INDEX_NONE, 0.f}})
	{
		const int32 Index = Attack->GetSectionIndex(FName(Row.Section));
		EXPECT_EQ(Index, Row.Index) << Row.Section;
		EXPECT_NEAR(Attack->GetSectionLength(Index), Row.Length, 1e-5f) << Row.Section;
	}
	// 1.0 falls between the starts of Swing at 0.8 and Recover at 1.5.
	EXPECT_EQ(Attack->GetSectionIndexFromPosition(1.0f), 1);

	EngineTest::FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	USkeletalMeshComponent* Mesh = NewObject<USkeletalMeshComponent>(Actor);
	Actor->SetRootComponent(Mesh);
	// A mesh without bounds, sockets or morph targets is enough here, as montages are played by
	// the anim instance.
	Mesh->SetSkeletalMesh(NewObject<USkeletalMesh>(World.Get()));
	Mesh->SetAnimInstanceClass(USkeletalMeshTestAnimInstance::StaticClass());
	Mesh->RegisterComponent();
	UAnimInstance* Instance = Mesh->GetAnimInstance();
	ASSERT_NE(Instance, nullptr);
	// A null montage and a zero rate are both refused with a length of 0, and neither leaves a
	// montage active.
	EXPECT_FLOAT_EQ(Instance->Montage_Play(nullptr), 0.f);
	EXPECT_FLOAT_EQ(Instance->Montage_Play(Attack, 0.f), 0.f) << "no rate, no play";
	EXPECT_EQ(Instance->GetCurrentActiveMontage(), nullptr);

	// 3.0 seconds of montage at rate 2 take 1.5 seconds.
	EXPECT_FLOAT_EQ(Instance->Montage_Play(Attack, 2.f), 1.5f) << "the length at the play rate";
	EXPECT_TRUE(Instance->Montage_IsPlaying(Attack));
	EXPECT_EQ(Instance->GetCurrentActiveMontage(), Attack);
	EXPECT_EQ(Instance->Montage_GetCurrentSection(), FName(TEXT("Windup")));
	// Half a second at rate 2 moves the position to 1.0, which is past 0.8 and so inside Swing.
	Mesh->TickComponent(0.5f, LEVELTICK_All, nullptr);
	EXPECT_FLOAT_EQ(Instance->Montage_GetPosition(Attack), 1.f);
	EXPECT_EQ(Instance->Montage_GetCurrentSection(Attack), FName(TEXT("Swing")));
	EXPECT_TRUE(Instance->Montage_JumpToSection(FName(TEXT("Recover"))));
	// A failed jump must leave the position alone; the next check still finds Recover.
	EXPECT_FALSE(Instance->Montage_JumpToSection(FName(TEXT("Missing"))));
	EXPECT_EQ(Instance->Montage_GetCurrentSection(), FName(TEXT("Recover")));
	// The jump put the position at 1.5. One second at rate 2 would carry it to 3.5, past the
	// length of 3.0, so the montage ends and is no longer active.
	Mesh->TickComponent(1.f, LEVELTICK_All, nullptr);
	EXPECT_FALSE(Instance->Montage_IsPlaying(Attack)) << "ended at its end";
	EXPECT_EQ(Instance->GetCurrentActiveMontage(), nullptr);

	// The last argument is the start position, so playing begins at 0.5 without a tick.
	Instance->Montage_Play(Attack, 1.f, EMontagePlayReturnType::Duration, 0.5f);
	EXPECT_FLOAT_EQ(Instance->Montage_GetPosition(Attack), 0.5f);
	// The montage counts as stopped as soon as the call returns, although a blend-out time of 0.25
	// is given and no tick follows.
	Instance->Montage_Stop(0.25f);
	EXPECT_FALSE(Instance->IsAnyMontagePlaying());

	// Morph targets of the instance.
	Instance->SetMorphTarget(FName(TEXT("JawOpen")), 0.3f);
	EXPECT_FLOAT_EQ(Instance->GetMorphTarget(FName(TEXT("JawOpen"))), 0.3f);
	Instance->ClearMorphTargets();
	EXPECT_TRUE(Instance->GetMorphTargetCurves().IsEmpty());
}

TEST_F(SkeletalMeshTest, MalformedMeshAndMontageAssetsAreRefusedNamingTheFile)
{
	struct FRow
	{
		const char* Name;
		const char* Json;
		const char* Reason;
	};
	// Each asset breaks one rule, and Reason is a piece of the message expected for it. AM_Outside
	// marks the edge of the range: a section starting at 2 in a montage of length 2 is already
	// outside.
	const FRow Rows[] = {
		{"SK_Inverted", R"({"$Class": "/Script/Engine.SkeletalMesh", "Bounds": {"Min": {"X": 10, "Y": 0, "Z": 0}, "Max": {"X": 0, "Y": 0, "Z": 0}, "IsValid": true}})",
			"minimum"},
		{"SK_TwoHeads", R"({"$Class": "/Script/Engine.SkeletalMesh", "Sockets": [{"SocketName": "headSocket"}, {"SocketName": "headSocket"}]})",
			"socket 'headSocket' is named twice"},
		{"SK_TwoSmiles", R"({"$Class": "/Script/Engine.SkeletalMesh", "MorphTargets": ["Smile", "Smile"]})", "morph target 'Smile'"},
		{"AM_NoLength", R"({"$Class": "/Script/Engine.AnimMontage", "SequenceLength": 0})", "not a positive"},
		{"AM_Unordered", R"({"$Class": "/Script/Engine.AnimMontage", "SequenceLength": 2,
  "CompositeSections": [{"SectionName": "B", "StartTime": 1}, {"SectionName": "A", "StartTime": 0.5}]})",
			"does not start after"},
		{"AM_Outside", R"({"$Class": "/Script/Engine.AnimMontage", "SequenceLength": 2, "CompositeSections": [{"SectionName": "A", "StartTime": 2}]})",
			"outside"},
		{"AM_Twice", R"({"$Class": "/Script/Engine.AnimMontage", "SequenceLength": 2,
  "CompositeSections": [{"SectionName": "A", "StartTime": 0}, {"SectionName": "A", "StartTime": 1}]})",
			"named twice"},
	};
	for (const FRow& Row : Rows)
	{
		Write(Row.Name, Row.Json);
		FScopedLogCapture Capture(true);
		// Declared inside the loop, so a row can't pass on the message of the row before.
		FString Error;
		// Loaded as UObject because the rows mix meshes and montages; a null result then means the
		// asset was refused and not that its type didn't match.
		EXPECT_EQ(Load<UObject>(Row.Name, &Error), nullptr) << Row.Name;
		EXPECT_TRUE(Error.Contains(FString(Row.Name)) && Error.Contains(FString(Row.Reason))) << Row.Name << ": " << *Error;
	}
}
