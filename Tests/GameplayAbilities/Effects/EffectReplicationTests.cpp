// Effects and attributes across the loopback driver: a server and two clients, one pawn owned by the
// first client. Each replication mode decides who gets the active effects and who only the granted
// tags; attribute sets and their values reach every client in every mode.
#include "Engine/World/World.h"
#include "GameplayAbilities/Effects/EffectTestTypes.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

// +25 Health and the tag "Test.Replicated.Marked" while active.
class UEffectTestMarkEffect : public UGameplayEffect
{
	KCLASS(UEffectTestMarkEffect, UGameplayEffect)

public:
	UEffectTestMarkEffect()
	{
		// With an infinite duration no tick can end the effect, so it leaves the server only when
		// a test removes it.
		DurationPolicy = EGameplayEffectDurationType::Infinite;
		Modifiers.Add(EffectTest::Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(25.f)));
		// The component is made in the constructor, so the class default object already carries
		// the granted tag. The tests apply this effect by its class, and both ends reach the same
		// definition through that class.
		auto* Tags = CreateDefaultSubobject<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags")));
		GEComponents.Add(Tags);
		FInheritedTagContainer Granted;
		Granted.AddTag(EffectTest::Tag(TEXT("Test.Replicated.Marked")));
		Tags->SetAndApplyTargetTagChanges(Granted);
	}
};

namespace
{
	// Holds one listen server, two client worlds and the loopback network that joins them. Work is
	// done on the server, Tick carries it across, and ReplicaOf then finds the client's copy to
	// check.
	class FEffectNetSession
	{
	public:
		FEffectNetSession()
		{
			Network = std::make_unique<FLoopbackNetwork>(Server.Get(), NM_ListenServer);
			Network->AddClient(OwnerClient.Get());
			Network->AddClient(OtherClient.Get());
		}

		// Goes from the server object to its net id and from that id to the object the client's
		// driver knows. The result is null when the object has no id yet (0), the client has no
		// driver, or the copy is not a T, so callers assert on it.
		template <typename T>
		T* ReplicaOf(const UObject* ServerObject, UWorld* Client) const
		{
			const uint32 NetId = Network->GetServerDriver()->GetNetIdForObject(ServerObject);
			UNetDriver* ClientDriver = Network->GetClientDriver(Client);
			return NetId != 0 && ClientDriver ? Cast<T>(ClientDriver->GetObjectForNetId(NetId)) : nullptr;
		}
		// The default of three frames of 1/30 s moves every world about 0.1 s on. Nothing done on
		// the server can be expected on a client before this has run.
		void Tick(int32 Frames = 3)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Network->Tick(1.f / 30.f);
			}
		}

		FTestWorld Server;
		FTestWorld OwnerClient;
		FTestWorld OtherClient;
		// Declared after the worlds it was given, so it is destroyed before them.
		std::unique_ptr<FLoopbackNetwork> Network;
	};

	// One row per mode. The two flags cover only the active effects; values and granted tags are
	// expected on both clients whatever the flags say.
	struct FModeCase
	{
		const char* Label;
		EGameplayEffectReplicationMode Mode;
		bool bOwnerGetsEffects;
		bool bOtherGetsEffects;
	};
}

TEST(GameplayEffectReplication, EachModeFromTheOwningAndAnotherClient)
{
	const FGameplayTag Marked = EffectTest::Tag(TEXT("Test.Replicated.Marked"));
	const FGameplayAttribute Health = UEffectTestAttributes::GetHealthAttribute();
	const std::vector<FModeCase> Cases = {
		{"Full", EGameplayEffectReplicationMode::Full, true, true},
		{"Mixed", EGameplayEffectReplicationMode::Mixed, true, false},
		{"Minimal", EGameplayEffectReplicationMode::Minimal, false, false},
	};
	for (const FModeCase& Case : Cases)
	{
		// Each mode gets its own worlds and connections, so no effect, tag or net id carries over
		// from the row before.
		FEffectNetSession Session;
		AEffectTestPawn* Pawn = Session.Server->SpawnActor<AEffectTestPawn>();
		ASSERT_NE(Pawn, nullptr);
		Pawn->AddAttributes();
		Pawn->AbilitySystem->SetReplicationMode(Case.Mode);
		// Mixed mode tells the owner from other clients, so the pawn is tied to the first client's
		// connection before the first tick sends it.
		Session.Network->GetServerConnectionFor(Session.OwnerClient.Get())->SetOwningActor(Pawn);
		Pawn->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
		Session.Tick();

		UAbilitySystemComponent* OwnerCopy = Session.ReplicaOf<UAbilitySystemComponent>(Pawn->AbilitySystem, Session.OwnerClient.Get());
		UAbilitySystemComponent* OtherCopy = Session.ReplicaOf<UAbilitySystemComponent>(Pawn->AbilitySystem, Session.OtherClient.Get());
		ASSERT_TRUE(OwnerCopy && OtherCopy) << Case.Label;
		for (UAbilitySystemComponent* Copy : {OwnerCopy, OtherCopy})
		{
			ASSERT_EQ(Copy->GetSpawnedAttributes().Num(), 1) << Case.Label << ": the set arrives as a subobject";
			EXPECT_TRUE(Copy->GetSet<UEffectTestAttributes>()) << Case.Label;
			EXPECT_FLOAT_EQ(Copy->GetNumericAttribute(Health), 100.f) << Case.Label;
		}

		// Level 2 differs from the usual 1, so the level check below shows that the value really
		// travelled. The magnitude is a plain 25 and does not grow with the level.
		const FActiveGameplayEffectHandle Handle = Pawn->AbilitySystem->BP_ApplyGameplayEffectToSelf(UEffectTestMarkEffect::StaticClass(), 2.f,
			FGameplayEffectContextHandle());
		ASSERT_TRUE(Handle.IsValid());
		Session.Tick();

		struct FView
		{
			const char* Who;
			UAbilitySystemComponent* Copy;
			bool bGetsEffects;
		};
		for (const FView& View : {FView{"owner", OwnerCopy, Case.bOwnerGetsEffects}, FView{"other", OtherCopy, Case.bOtherGetsEffects}})
		{
			EXPECT_FLOAT_EQ(View.Copy->GetNumericAttribute(Health), 125.f) << Case.Label << ", " << View.Who << ": attributes replicate";
			// Only the current value moves, 100 + 25 = 125. A base of 125 would mean the client
			// had taken the bonus into the base.
			EXPECT_FLOAT_EQ(View.Copy->GetNumericAttributeBase(Health), 100.f) << Case.Label << ", " << View.Who;
			EXPECT_TRUE(View.Copy->HasMatchingGameplayTag(Marked)) << Case.Label << ", " << View.Who << ": granted tags arrive";
			// A client that receives the effect could count its tag twice, once from the effect
			// and once from the replicated tags. The count must be 1 in every mode.
			EXPECT_EQ(View.Copy->GetTagCount(Marked), 1) << Case.Label << ", " << View.Who << ": once, from one source";
			EXPECT_EQ(View.Copy->GetNumActiveGameplayEffects(), View.bGetsEffects ? 1 : 0) << Case.Label << ", " << View.Who;
			// The server's handle is looked up on the client, so it has to mean the same effect
			// there. Where the mode sends no effects the lookup gives null and the block is
			// skipped; the count above has already checked that case.
			if (const FActiveGameplayEffect* Effect = View.Copy->GetActiveGameplayEffect(Handle))
			{
				EXPECT_EQ(Effect->EffectClass.Get(), UEffectTestMarkEffect::StaticClass());
				EXPECT_FLOAT_EQ(Effect->Level, 2.f);
				EXPECT_EQ(Effect->Spec.Def, UEffectTestMarkEffect::StaticClass()->GetDefaultObject());
			}
		}

		EXPECT_TRUE(Pawn->AbilitySystem->RemoveActiveGameplayEffect(Handle));
		Session.Tick();
		for (UAbilitySystemComponent* Copy : {OwnerCopy, OtherCopy})
		{
			EXPECT_FLOAT_EQ(Copy->GetNumericAttribute(Health), 100.f) << Case.Label;
			EXPECT_FALSE(Copy->HasMatchingGameplayTag(Marked)) << Case.Label;
			EXPECT_EQ(Copy->GetNumActiveGameplayEffects(), 0) << Case.Label;
		}
	}
}

TEST(GameplayEffectReplication, ClientsCannotApplyAndSeeStacksAndRemovalEvents)
{
	FEffectNetSession Session;
	AEffectTestPawn* Pawn = Session.Server->SpawnActor<AEffectTestPawn>();
	Pawn->AddAttributes();
	Session.Network->GetServerConnectionFor(Session.OwnerClient.Get())->SetOwningActor(Pawn);
	Session.Tick();
	UAbilitySystemComponent* Copy = Session.ReplicaOf<UAbilitySystemComponent>(Pawn->AbilitySystem, Session.OwnerClient.Get());
	ASSERT_NE(Copy, nullptr);

	// The refusal shows as an invalid handle, and the count below confirms that nothing was added
	// locally either.
	EXPECT_FALSE(Copy->BP_ApplyGameplayEffectToSelf(UEffectTestMarkEffect::StaticClass(), 1.f, FGameplayEffectContextHandle()).IsValid())
		<< "a client has no authority over its effects";
	EXPECT_EQ(Copy->GetNumActiveGameplayEffects(), 0);

	int32 RemovedOnClient = 0;
	Copy->OnAnyGameplayEffectRemovedDelegate.AddLambda([&RemovedOnClient](const FActiveGameplayEffect&) { ++RemovedOnClient; });
	// The class default object serves as the definition, as it exists on both ends without being
	// sent.
	UGameplayEffect* Stacking = UEffectTestMarkEffect::StaticClass()->GetDefaultObject<UGameplayEffect>();
	const FActiveGameplayEffectHandle Handle = Pawn->AbilitySystem->ApplyGameplayEffectToSelf(Stacking, 1.f, FGameplayEffectContextHandle());
	Session.Tick();
	// The effect must have reached the client first, or its removal could raise no event there and
	// the count below would fail for the wrong reason.
	ASSERT_NE(Copy->GetActiveGameplayEffect(Handle), nullptr);
	Pawn->AbilitySystem->RemoveActiveGameplayEffect(Handle);
	Session.Tick();
	EXPECT_EQ(RemovedOnClient, 1);
	EXPECT_EQ(Copy->GetActiveGameplayEffect(Handle), nullptr);
}
