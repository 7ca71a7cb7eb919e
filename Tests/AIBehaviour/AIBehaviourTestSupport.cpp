/*
 * Builds the world the AI behaviour tests play in and the small state trees they run. A scene
 * registers the types it needs, lays out its floors and wall, and can then build a navigation mesh
 * over them; characters are spawned into it afterwards and time advances through its tick methods.
 * The tree helpers fill in a schema and states and link the tree last, so callers get one that is
 * ready to run. The remaining helpers turn task broadcasts and slot data into plain values a test
 * can compare.
 */
#include "AIBehaviour/AIBehaviourTestSupport.h"

#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/AITask_SmartObjectInteractionBase.h"
#include "GameplayInteractions/GameplayInteractionStateTreeSchema.h"
#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "KestruneGame/AISystem/Components/GX_PathFollowingComponent.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "Object/UObject/Package.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "StateTree/StateTreeClasses.h"
#include "StateTree/StateTreeSchema.h"

KCLASS_DEFINE(AGXPathFollowingTestController)

AGXPathFollowingTestController::AGXPathFollowingTestController() : AAIController(UGX_PathFollowingComponent::StaticClass())
{
}

namespace AIBehaviourTest
{
	FScene::FScene(bool bBuildNavigation)
	{
		// The result is dropped: this call and the two after it are made for their effect, ahead
		// of the world that relies on the types.
		UNavigationSystemV1::StaticClass();
		RegisterStateTreeClasses();
		KestruneAIBehaviourTypes::RegisterTypes();
		TestWorld = std::make_unique<FTestWorld>(EWorldType::Game);
		Builder = std::make_unique<FTestSceneBuilder>(TestWorld->Get());
		// The 2D vectors are half sizes: 1500 gives a floor from -1500 to 1500, and 300 around X =
		// 2000 gives 1700 to 2300. The gap in X from 1500 to 1700 is what keeps the second floor
		// out of reach.
		Builder->Floor(FVector(0.0, 0.0, 0.0), FVector2D(1500.0, 1500.0))
			.Wall(FVector(0.0, -10.0, 0.0), 400.0, 300.0)
			.Floor(FVector(2000.0, 0.0, 0.0), FVector2D(300.0, 300.0));
		if (bBuildNavigation)
		{
			UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World());
			// The box spans both floors, so the far one lies within the navigation bounds too.
			// Geometry and bounds both have to be in place before Build runs.
			NavSys->AddNavigationBounds(FBox(FVector(-1600.0, -1600.0, -100.0), FVector(2400.0, 1600.0, 500.0)));
			NavSys->Build();
		}
	}

	FScene::~FScene()
	{
		// The builder was made on the world, so it has to go first.
		Builder.reset();
		TestWorld.reset();
	}

	ACharacter* FScene::SpawnCharacter(const FVector& FeetLocation, bool bUseAcceleration, UClass* ControllerClass)
	{
		// The actor's location is 90 above its feet, so feet at Z = 0 put the actor at Z = 90.
		ACharacter* Character = World()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FeetLocation + FVector(0.0, 0.0, 90.0)));
		Character->GetCharacterMovement()->bUseAccelerationForPaths = bUseAcceleration;
		// Each spawn overwrites LastController, so a test with several characters must fetch
		// Controller() before spawning the next one.
		LastController = World()->SpawnActor<AAIController>(ControllerClass ? ControllerClass : AAIController::StaticClass(), FTransform());
		LastController->Possess(Character);
		// Five frames of 1/30 s, about 0.17 s, have already passed in the world when the caller
		// receives the character.
		Tick(5);
		return Character;
	}

	void FScene::Tick(int32 Frames, float Seconds)
	{
		for (int32 Index = 0; Index < Frames; ++Index)
		{
			TestWorld->Tick(Seconds);
		}
	}

	bool FScene::TickUntil(const TFunction<bool()>& Done, int32 MaxFrames)
	{
		// Done is asked before each tick, so a condition that already holds costs no time. The
		// default of 900 frames gives up after 30 seconds of world time.
		for (int32 Index = 0; Index < MaxFrames; ++Index)
		{
			if (Done())
			{
				return true;
			}
			TestWorld->Tick(Frame);
		}
		// One more look, so that a condition met by the very last tick still counts.
		return Done();
	}

	FVector Feet(const ACharacter& Character)
	{
		return Character.GetCharacterMovement()->GetActorFeetLocation();
	}

	UStateTree* MakeTree(const TArray<FStateTreeStateDesc>& States, UClass* ContextActorClass)
	{
		UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
		UStateTreeAIComponentSchema* Schema = NewObject<UStateTreeAIComponentSchema>(Tree);
		// The class is set before the refresh because the context descriptions are derived from
		// it. Linking comes last, once schema and states are both on the tree.
		Schema->ContextActorClass = ContextActorClass ? ContextActorClass : APawn::StaticClass();
		Schema->RefreshContextDataDescs();
		Tree->Schema = Schema;
		Tree->States = States;
		Tree->Link();
		return Tree;
	}

	FStateTreeTaskDesc TaskDesc(const TCHAR* Name, const TCHAR* Type, TMap<FName, FString> Values, TMap<FName, FString> Bindings)
	{
		FStateTreeTaskDesc Desc;
		Desc.Name = FName(Name);
		Desc.Type = Type;
		Desc.Values = MoveTemp(Values);
		Desc.Bindings = MoveTemp(Bindings);
		return Desc;
	}

	FStateTreeTaskDesc WaitTaskDesc(float Duration)
	{
		return TaskDesc(TEXT("Wait"), TEXT("StateTreeDelayTask"), {{FName(TEXT("Duration")), FString::SanitizeFloat(Duration)}});
	}

	UStateTree* MakeSlotUseTree(UClass* SchemaClass, const TArray<FStateTreeTaskDesc>& UseTasks, UClass* ContextActorClass)
	{
		UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
		// SchemaClass must derive from UGameplayInteractionStateTreeSchema, as the result of the
		// cast is used directly.
		UGameplayInteractionStateTreeSchema* Schema = Cast<UGameplayInteractionStateTreeSchema>(NewObject<UObject>(Tree, SchemaClass));
		if (ContextActorClass)
		{
			Schema->ContextActorClass = ContextActorClass;
			Schema->RefreshContextDataDescs();
		}
		Tree->Schema = Schema;
		FStateTreeStateDesc Root;
		Root.Name = FName(TEXT("Root"));
		FStateTreeStateDesc Use;
		Use.Name = FName(TEXT("Use"));
		// States refer to their parent by name, so this must equal the name given to Root.
		Use.Parent = Root.Name;
		Use.Tasks = UseTasks;
		Tree->States = {Root, Use};
		Tree->Link();
		return Tree;
	}

	void RecordTaskEvents(UAITask_SmartObjectInteractionBase& Task, TArray<FString>& Events)
	{
		Task.OnSucceeded.AddLambda([&Events]() { Events.Add(TEXT("Succeeded")); });
		Task.OnFailed.AddLambda([&Events]() { Events.Add(TEXT("Failed")); });
		Task.OnFinished.AddLambda([&Events]() { Events.Add(TEXT("Finished")); });
	}

	AActor* SlotUserActor(USmartObjectSubsystem& Subsystem, const FSmartObjectSlotHandle& SlotHandle)
	{
		AActor* User = nullptr;
		// The callback writes into a local that is returned right afterwards. Without a user
		// record it writes nothing and the null stays.
		Subsystem.MutateSlotData(SlotHandle, [&User](const FSmartObjectSlotView& View)
			{
				if (const FGameplayInteractionSlotUserData* Data = View.GetStateDataPtr<FGameplayInteractionSlotUserData>())
				{
					User = Data->UserActor.Get();
				}
			});
		return User;
	}
}
