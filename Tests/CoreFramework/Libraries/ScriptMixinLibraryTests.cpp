/*
 * Exercises the helper functions that scripts call on tags, transforms, vectors, objects and
 * components as if they were members. Pure functions are compared with fixed values, while those
 * with side effects are followed by a look at the object, the log or the count of fired ensures.
 * Such counts and the tag manager are shared by the whole process, so tests reset the one and use
 * their own tag prefix for the other.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_GameplayTagMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_TransformScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_UObjectMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_VectorScriptMixinLibrary.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	TEST(GameplayTagMixin, SimpleNamesAndLeafTags)
	{
		UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
		// Registering a tag also creates its parents, so "MixinTest" and "MixinTest.ChildToParent"
		// exist afterwards without being added. The category request below relies on that and has
		// to come after it.
		const FGameplayTag Leaf = Tags.AddNativeGameplayTag(FName(TEXT("MixinTest.ChildToParent.Child")));
		const FGameplayTag OtherLeaf = Tags.AddNativeGameplayTag(FName(TEXT("MixinTest.ChildToParent.Sibling")));
		const FGameplayTag DirectLeaf = Tags.AddNativeGameplayTag(FName(TEXT("MixinTest.Direct")));
		const FGameplayTag Category = FGameplayTag::RequestGameplayTag(FName(TEXT("MixinTest")));
		ASSERT_TRUE(Category.IsValid());

		// The simple name is the part after the last '.', and a tag without one, like the category
		// below, is returned whole.
		EXPECT_EQ(UGX_GameplayTagMixinLibrary::GetSimpleName(Leaf), FName(TEXT("Child")));
		EXPECT_EQ(UGX_GameplayTagMixinLibrary::GetSimpleName(Category), FName(TEXT("MixinTest")));
		EXPECT_TRUE(UGX_GameplayTagMixinLibrary::GetSimpleName(FGameplayTag()).IsNone());

		// Three leaves below two levels, and no inner node.
		const FGameplayTagContainer SubTags = UGX_GameplayTagMixinLibrary::GetSubTags(Category);
		// The three are Child, Sibling and Direct. Another tag registered under "MixinTest"
		// anywhere in the process would change this number.
		EXPECT_EQ(SubTags.Num(), 3);
		EXPECT_TRUE(SubTags.HasTagExact(Leaf));
		EXPECT_TRUE(SubTags.HasTagExact(OtherLeaf));
		EXPECT_TRUE(SubTags.HasTagExact(DirectLeaf));
		// The exact comparison is needed: a plain HasTag would accept this parent because its
		// children are in the container.
		EXPECT_FALSE(SubTags.HasTagExact(FGameplayTag::RequestGameplayTag(FName(TEXT("MixinTest.ChildToParent")))));
		// A leaf category is its own sub tag; an unknown one has none.
		const FGameplayTagContainer Itself = UGX_GameplayTagMixinLibrary::GetSubTags(DirectLeaf);
		EXPECT_EQ(Itself.Num(), 1);
		EXPECT_TRUE(Itself.HasTagExact(DirectLeaf));
		EXPECT_TRUE(UGX_GameplayTagMixinLibrary::GetSubTags(FGameplayTag()).IsEmpty());
	}

	TEST(TransformMixin, HashIgnoresScaleOnlyAndUsesTheLegacyCrc)
	{
		// The check value of this CRC (CRC-32/BZIP2) for "123456789".
		const char* Check = "123456789";
		// The length comes from strlen, so the nine digits are hashed without the terminating
		// zero.
		EXPECT_EQ(UGX_TransformScriptMixinLibrary::LegacyMemCrc(Check, static_cast<int32>(std::strlen(Check))), 0xFC891918u);

		// The rotation is 0.7 radians about Z. The three copies below each change one part of this
		// transform, so a differing hash can be traced to that part.
		const FTransform Base(FQuat(FVector(0.0, 0.0, 1.0), 0.7), FVector(10.0, -20.0, 30.0), FVector(1.0, 1.0, 1.0));
		FTransform Scaled = Base;
		Scaled.SetScale3D(FVector(2.0, 3.0, 4.0));
		FTransform Moved = Base;
		Moved.SetTranslation(FVector(10.0, -20.0, 30.5));
		FTransform Turned = Base;
		Turned.SetRotation(FQuat(FVector(0.0, 0.0, 1.0), 0.8));

		const uint32 Hash = UGX_TransformScriptMixinLibrary::GetTransformHash(Base);
		EXPECT_EQ(UGX_TransformScriptMixinLibrary::GetTransformHash(Scaled), Hash);
		EXPECT_NE(UGX_TransformScriptMixinLibrary::GetTransformHash(Moved), Hash);
		EXPECT_NE(UGX_TransformScriptMixinLibrary::GetTransformHash(Turned), Hash);

		// Built from the two CRCs of the raw doubles.
		const double Translation[3] = {10.0, -20.0, 30.0};
		// The quaternion is read back from the transform and not computed anew, because the CRC
		// runs over raw bytes and a difference in the last bit would change it.
		const FQuat Rotation = Base.GetRotation();
		const double RotationData[4] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
		// Three doubles make 24 bytes and four make 32. The two CRCs are joined by XOR, and scale
		// takes no part, which is why the scaled copy hashed the same.
		EXPECT_EQ(Hash, UGX_TransformScriptMixinLibrary::LegacyMemCrc(Translation, 24) ^ UGX_TransformScriptMixinLibrary::LegacyMemCrc(RotationData, 32));
	}

	TEST(VectorMixin, ComponentsByIndex)
	{
		// The values are stored as doubles but returned as floats, hence the float comparisons
		// below.
		const FVector Vector(1.5, -2.25, 3.0e10);
		EXPECT_FLOAT_EQ(UGX_VectorScriptMixinLibrary::Component(Vector, 0), 1.5f);
		EXPECT_FLOAT_EQ(UGX_VectorScriptMixinLibrary::Component(Vector, 1), -2.25f);
		EXPECT_FLOAT_EQ(UGX_VectorScriptMixinLibrary::Component(Vector, 2), 3.0e10f);

		// The count of fired ensures belongs to the process, so it is cleared first to leave out
		// earlier tests.
		FDebug::ResetEnsures();
		FScopedLogCapture Capture(false);
		EXPECT_FLOAT_EQ(UGX_VectorScriptMixinLibrary::Component(Vector, 3), 0.f);
		EXPECT_FLOAT_EQ(UGX_VectorScriptMixinLibrary::Component(Vector, -1), 0.f);
		// Both bad indices return 0, but an ensure reports once for its place in the code, so two
		// failures count as one.
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
		FDebug::ResetEnsures();
	}

	TEST(UObjectMixin, MarksValidUnrootedObjectsOnly)
	{
		FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UGX_UObjectMixinLibrary::MarkAsGarbage(Actor);
		EXPECT_FALSE(IsValid(Actor));

		AActor* Rooted = World->SpawnActor<AActor>();
		// A rooted object is protected from garbage collection, so marking it must be refused with
		// a warning instead of taking effect.
		Rooted->AddToRoot();
		// The capture has to exist before the call, or the warning counted below would be missed.
		FScopedLogCapture Capture(false);
		UGX_UObjectMixinLibrary::MarkAsGarbage(Rooted);
		EXPECT_TRUE(IsValid(Rooted));
		EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Warning, TEXT("is rooted")), 1);
		// The root reference is taken away again so that the actor can be collected once the test
		// world is gone.
		Rooted->RemoveFromRoot();
		UGX_UObjectMixinLibrary::MarkAsGarbage(nullptr);
	}

	TEST(ActorComponentMixin, CollisionAndPhysicsStateOfAPrimitive)
	{
		FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
		Actor->SetRootComponent(Box);
		// The component is already the root here, but without registration it has no physics state
		// yet.
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::IsRegistered(Box));
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(Box));
		Box->RegisterComponent();
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::IsRegistered(Box));
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(Box));
		// An instance index without a body of its own falls back to the component's body.
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Box, 5, NAME_None, false));

		// One channel differs from the rest, and both kinds are read back, so the test shows that
		// the whole set was replaced and not just the blocking channel.
		FCollisionResponseContainer Responses(ECR_Ignore);
		Responses.SetResponse(ECC_Pawn, ECR_Block);
		UGX_ActorComponentScriptMixinLibrary::SetCollisionResponseToChannels(Box, Responses);
		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(Box).GetResponse(ECC_Pawn), ECR_Block);
		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(Box).GetResponse(ECC_Visibility), ECR_Ignore);

		UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(Box, 0, ECollisionEnabled::NoCollision);
		EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
		// Without collision the component has no physics body to report, even when asked for its
		// own body through INDEX_NONE.
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Box, INDEX_NONE, NAME_None, false));
		// Collision is switched on again before the recreation, since a component without
		// collision would get no physics state and the next expectation would fail.
		UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(Box, 0, ECollisionEnabled::QueryOnly);

		UGX_ActorComponentScriptMixinLibrary::RecreatePhysicsState(Box);
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(Box));
		// The responses belong to the component's settings and have to survive when its body is
		// torn down and built again.
		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(Box).GetResponse(ECC_Pawn), ECR_Block);
	}
}
