// Library functions test their object argument for null, for being destroyed and for the class they
// need, and answer the neutral value (null, false, zero, identity, invalid box, empty list) otherwise.
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/GX_StaticMeshFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneAssetUserDataBlueprintFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneBlueprintValidationLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneEngineBlueprintFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"
#include "KestruneGame/Physics/GX_PhysTraceFunctionLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_StaticMeshMixinLibrary.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Templates/Function.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/World/World.h"
#include "Physics/Queries/CollisionProfile.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// One argument of each kind a library function refuses.
	struct FBadArguments
	{
		const char* Label;
		// The same pawn can fill the actor, pawn and object fields, because each library function
		// takes the pointer type it needs from the row.
		AActor* Actor;
		UActorComponent* Component;
		APawn* Pawn;
		UObject* Object;
		UStaticMesh* Mesh;
	};

	// Pairs a function with a test of its answer. Covering another function takes one more entry,
	// which is then run against each kind of bad argument.
	struct FNeutralCase
	{
		// The name is for the failure message alone and is not used to find the function, so it
		// has to be kept in step with the call by hand.
		const char* Function;
		// True when the function answered its neutral value for the argument.
		TFunction<bool(const FBadArguments&)> IsNeutral;
	};

	TEST(LibraryNeutralValues, NullDestroyedAndWrongClassArgumentsGiveNeutralValues)
	{
		FTestWorld World;

		// Destroyed: a pawn with a capsule, a player-less controller state, a registered box, then destroyed.
		APawn* DeadPawn = World->SpawnActor<APawn>();
		// The pawn gets a registered capsule as its root before it dies. Without one, the capsule
		// functions would answer neutrally for lack of a capsule, and the test would not show that
		// they notice the destruction.
		UCapsuleComponent* DeadCapsule = NewObject<UCapsuleComponent>(DeadPawn, UCapsuleComponent::StaticClass());
		DeadPawn->SetRootComponent(DeadCapsule);
		DeadCapsule->RegisterComponent();
		// Destroying marks the pawn and its components, but the memory stays until garbage is
		// collected, so the pointers can still be handed to the functions below.
		ASSERT_TRUE(DeadPawn->Destroy());
		UStaticMesh* DeadMesh = NewObject<UStaticMesh>(World.Get(), UStaticMesh::StaticClass());
		// The mesh is given a body setup and a set distance field flag, so a function that
		// overlooked its state would have something other than the neutral value to return.
		DeadMesh->CreateBodySetup();
		DeadMesh->bGenerateMeshDistanceField = true;
		// A mesh is not an actor and has no world to be destroyed in, so it is marked as garbage
		// directly.
		DeadMesh->MarkAsGarbage();

		// Wrong class: an actor without a capsule, a component that is no primitive and has no pawn
		// owner, a pawn that is no character, an object that is no actor.
		AActor* PlainActor = World->SpawnActor<AActor>();
		UActorComponent* PlainComponent = NewObject<UActorComponent>(PlainActor, UActorComponent::StaticClass());
		// Registration gives the component a state that can be compared after the cases have run.
		PlainComponent->RegisterComponent();
		APawn* PlainPawn = World->SpawnActor<APawn>();
		UObject* PlainObject = NewObject<UObject>(World.Get(), UObject::StaticClass());

		// The values follow the order of the fields: label, actor, component, pawn, object, mesh.
		// The destroyed pawn appears three times because it is an actor, a pawn and an object at
		// once.
		const FBadArguments Arguments[] = {
			{"null", nullptr, nullptr, nullptr, nullptr, nullptr},
			{"destroyed", DeadPawn, DeadCapsule, DeadPawn, DeadPawn, DeadMesh},
			// A mesh has no wrong class; a null one stands in.
			{"wrong class", PlainActor, PlainComponent, PlainPawn, PlainObject, nullptr},
		};

		// For collision responses the neutral value is the project's default set and not an empty
		// one. It is fetched once here, and the lambda below refers to it, so it must outlive the
		// table.
		const FCollisionResponseContainer DefaultResponses = UCollisionProfile::Get()->GetDefaultResponseContainer();
		// Each entry returns true for a neutral answer. Entries that call several functions join
		// them with &&, so the calls after a first wrong answer are skipped.
		const FNeutralCase Cases[] = {
			{"UKestruneActorFunctionLibrary::GetCapsuleBoundingBox",
				[](const FBadArguments& A) { return !UKestruneActorFunctionLibrary::GetCapsuleBoundingBox(A.Actor).IsValid; }},
			{"UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed",
				[](const FBadArguments& A) { return !UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed(A.Actor); }},
			{"UKestruneActorFunctionLibrary::DelayedDestroyActor",
				[](const FBadArguments& A) {
					// The live actor must not reach the call, since it would be hidden and
					// destroyed while later entries still use it.
					if (IsValid(A.Actor))
					{
						// Every live actor qualifies: there is no wrong class to refuse.
						return true;
					}
					// Null is refused without a crash; a destroyed actor is left as it was, not hidden.
					UKestruneActorFunctionLibrary::DelayedDestroyActor(A.Actor, 1.f);
					// The null test comes first because the hidden flag can be read just from an
					// existing actor.
					return A.Actor == nullptr || !A.Actor->IsHidden();
				}},
			{"UKestruneActorFunctionLibrary::GetVisibleBoundingBox",
				[](const FBadArguments& A) { return !UKestruneActorFunctionLibrary::GetVisibleBoundingBox(A.Actor).IsValid; }},
			{"UGX_ActorScriptMixinLibrary::GetVisibleBoundingBox",
				[](const FBadArguments& A) { return !UGX_ActorScriptMixinLibrary::GetVisibleBoundingBox(A.Actor).IsValid; }},
			{"UKestruneActorFunctionLibrary::GetInputComponent",
				[](const FBadArguments& A) {
					// The plain and the enhanced lookup share one entry, as neither may find an
					// input component here.
					return UKestruneActorFunctionLibrary::GetInputComponent(A.Actor) == nullptr
						&& UKestruneActorFunctionLibrary::GetEnhancedInputComponent(A.Actor) == nullptr;
				}},
			{"UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent",
				[](const FBadArguments& A) { return UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(A.Actor) == nullptr; }},
			{"UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType",
				[](const FBadArguments& A) {
					// The class asked for is a valid one, so a null answer is due to the
					// component.
					return UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(A.Component, UCharacterComponentDataAsset::StaticClass()) == nullptr;
				}},
			{"UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData",
				[](const FBadArguments& A) {
					return UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(A.Object) == nullptr
						&& UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(A.Component) == nullptr;
				}},
			{"UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData",
				[](const FBadArguments& A) {
					// Adding normally creates the data, so null means that nothing was attached.
					// The plain component is refused too, although it is alive and registered.
					return UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(A.Object) == nullptr
						&& UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(A.Component) == nullptr
						&& UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(A.Mesh) == nullptr;
				}},
			{"UGX_StaticMeshFunctionLibrary::GetBodyInstance",
				[](const FBadArguments& A) {
					// The capture lasts to the end of the lambda and takes in whatever the calls
					// log about a refused mesh.
					FScopedLogCapture Capture(false);
					FBodyInstance Body;
					// The overlap response is a marker set beforehand. If it is still there after
					// the call, the refused function has not written to the caller's body.
					Body.SetResponseToChannel(ECC_Camera, ECR_Overlap);
					return !UGX_StaticMeshFunctionLibrary::GetBodyInstance(A.Mesh, Body) && Body.GetResponseToChannel(ECC_Camera) == ECR_Overlap
						&& UGX_StaticMeshFunctionLibrary::GetCollisionProfileName(A.Mesh).IsNone()
						&& !UGX_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(A.Mesh);
				}},
			{"UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField",
				[](const FBadArguments& A) {
					FScopedLogCapture Capture(false);
					return !UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(A.Mesh);
				}},
			{"UKestruneBlueprintValidationLibrary::CheckCollisionBounds",
				[](const FBadArguments& A) {
					FScopedLogCapture Capture(false);
					// A mesh that cannot be examined counts as failing the validation, so false is
					// the neutral answer here and not a pass.
					return !UKestruneBlueprintValidationLibrary::CheckCollisionBounds(A.Mesh);
				}},
			{"UGX_StaticMeshMixinLibrary::CreateBodySetup",
				[](const FBadArguments& A) { return UGX_StaticMeshMixinLibrary::CreateBodySetup(A.Mesh) == nullptr; }},
			{"UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState",
				[](const FBadArguments& A) { return !UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState(A.Component); }},
			{"UGX_ActorScriptMixinLibrary::GetCapsuleBoundingBox",
				[](const FBadArguments& A) { return !UGX_ActorScriptMixinLibrary::GetCapsuleBoundingBox(A.Actor).IsValid; }},
			{"UGX_ActorComponentScriptMixinLibrary::GetController",
				[](const FBadArguments& A) { return UGX_ActorComponentScriptMixinLibrary::GetController(A.Component) == nullptr; }},
			{"UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels",
				[&DefaultResponses](const FBadArguments& A) {
					// The whole container is compared, so a single channel that differs from the
					// defaults makes the case fail.
					return UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(A.Component) == DefaultResponses;
				}},
			{"UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody",
				[](const FBadArguments& A) { return !UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(A.Component, 0, NAME_None, false); }},
			{"UGX_ActorComponentScriptMixinLibrary::IsLocalPlayerController",
				[](const FBadArguments& A) { return !UGX_ActorComponentScriptMixinLibrary::IsLocalPlayerController(A.Component); }},
			{"UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated",
				[](const FBadArguments& A) { return !UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(A.Component); }},
			{"UGX_ActorComponentScriptMixinLibrary::IsPlayerControlled",
				[](const FBadArguments& A) { return !UGX_ActorComponentScriptMixinLibrary::IsPlayerControlled(A.Component); }},
			{"UGX_ActorComponentScriptMixinLibrary::SetCollisionResponseToChannels",
				[](const FBadArguments& A) {
					// These seven functions return nothing that could be tested, so they run in a
					// row and their effect is looked for afterwards. Hit events are asked for and
					// a body is requested twice, through recreation and through instance set-up,
					// which would leave traces on a component that was not refused.
					UGX_ActorComponentScriptMixinLibrary::SetCollisionResponseToChannels(A.Component, FCollisionResponseContainer(ECR_Ignore));
					UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(A.Component, 0, ECollisionEnabled::NoCollision);
					UGX_ActorComponentScriptMixinLibrary::RecreatePhysicsState(A.Component);
					UGX_ActorComponentScriptMixinLibrary::SetGenerateHitEvents(A.Component, true);
					UGX_ActorComponentScriptMixinLibrary::UpdateBounds(A.Component);
					UGX_ActorComponentScriptMixinLibrary::BuildTreeIfOutdated(A.Component);
					UGX_ActorComponentScriptMixinLibrary::InitInstanceBody(A.Component, 0);
					// The destroyed capsule kept its settings and got no new body.
					const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(A.Component);
					// The cast gives null for the null and the plain component, and for them it is
					// enough that the calls return. The destroyed capsule is still a primitive, so
					// its hit event flag and physics state are read.
					return Primitive == nullptr || (!Primitive->BodyInstance.bNotifyRigidBodyCollision && !Primitive->IsPhysicsStateCreated());
				}},
			{"UGX_PawnScriptMixinLibrary::GetFeetTransform",
				[](const FBadArguments& A) { return UGX_PawnScriptMixinLibrary::GetFeetTransform(A.Pawn).Equals(FTransform::Identity); }},
			{"UGX_PawnScriptMixinLibrary::IsLocalPlayerController",
				[](const FBadArguments& A) { return !UGX_PawnScriptMixinLibrary::IsLocalPlayerController(A.Pawn); }},
			{"UKestrunePlayerFunctionLibrary::GetAllValidPlayerStates",
				[](const FBadArguments& A) { return UKestrunePlayerFunctionLibrary::GetAllValidPlayerStates(A.Object).IsEmpty(); }},
			{"UKestrunePlayerFunctionLibrary::GetLocalPlayer",
				[](const FBadArguments& A) { return UKestrunePlayerFunctionLibrary::GetLocalPlayer(Cast<AController>(A.Actor)) == nullptr; }},
			{"UKestrunePlayerFunctionLibrary::GetLocalPlayerPawn",
				[](const FBadArguments& A) { return UKestrunePlayerFunctionLibrary::GetLocalPlayerPawn(A.Object) == nullptr; }},
			{"UKestrunePlayerFunctionLibrary::ToggleShowMouseCursor",
				[](const FBadArguments& A) {
					// Refused without a crash; a pawn's controller of another class keeps its cursor hidden.
					UKestrunePlayerFunctionLibrary::ToggleShowMouseCursor(A.Pawn, true, TEXT("LibraryNeutralValues"));
					// The pawn has to be valid before it is asked for its controller. Without a
					// player controller there is no cursor to look at, which counts as neutral.
					const APlayerController* Controller = IsValid(A.Pawn) ? Cast<APlayerController>(A.Pawn->GetController()) : nullptr;
					return Controller == nullptr || !Controller->ShouldShowMouseCursor();
				}},
			{"UGX_PhysTraceFunctionLibrary::CreateTracerForPrimitive",
				[](const FBadArguments& A) {
					// The cast turns the plain component into null, so the tracer function gets
					// null in two rows and the destroyed capsule in the third.
					return !UGX_PhysTraceFunctionLibrary::CreateTracerForPrimitive(Cast<UPrimitiveComponent>(A.Component)).IsValid();
				}},
		};

		for (const FBadArguments& Argument : Arguments)
		{
			// The rows share their objects, and the calls of one entry come before those of the
			// next, so an entry that changed an argument could alter later answers. New entries
			// should leave the arguments as they found them.
			for (const FNeutralCase& Case : Cases)
			{
				// This is an expectation and not an assertion, so one wrong answer does not hide
				// the others. The message names both halves, such as "GetInputComponent with a
				// destroyed argument" after the class name.
				EXPECT_TRUE(Case.IsNeutral(Argument)) << Case.Function << " with a " << Argument.Label << " argument";
			}
		}
		// The wrong-class component kept its own state through the calls above.
		EXPECT_TRUE(PlainComponent->IsRegistered());

		// Null and destroyed objects have no primary asset type; the feet of nothing are the identity.
		EXPECT_FALSE(UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetType(nullptr).IsValid());
		// The pawn's class is still known after its destruction, yet its type must be invalid. A
		// live object that is no primary asset would be typed by its class instead.
		EXPECT_FALSE(UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetType(DeadPawn).IsValid());
		EXPECT_TRUE(UGX_CharacterFunctionLibrary::GetFeetTransform(nullptr).Equals(FTransform::Identity));
		// The actor is alive but no pawn, so nobody can control it and the answer is false.
		EXPECT_FALSE(UGX_CharacterFunctionLibrary::IsLocallyControlled(PlainActor));
	}
}
