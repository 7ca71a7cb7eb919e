// The revel on the server: ids counted on after removals, what registering and unregistering tell the
// list, the data object and the member, and the faults: a second register, an invalid data class, a
// missing revel actor class, a missing callback subsystem, unregistering a stranger.
#include "Characters/Revel/RevelTestSupport.h"

#include "Characters/CharacterTestTypes.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

using RevelTest::FRevelContent;

namespace
{
	// Spawning alone leaves the member unregistered unless bRegisterOnBeginPlay was set
	// beforehand.
	ATestRevelMember* SpawnMember(UWorld* World)
	{
		return World->SpawnActor<ATestRevelMember>();
	}

	// Counts error lines of the game's log category that match Text; callers pass just a telling
	// part of the message.
	int32 Errors(const FScopedLogCapture& Capture, const TCHAR* Text)
	{
		return Capture.Count(LogKestrune.GetCategoryName(), ELogVerbosity::Error, Text);
	}
}

// Ids come from a counter that goes on, not from the array's size or its gaps. The list runs
// through 0 1 2, then 0 2, then 0 2 3, then 2 3, and ends as 2 3 4.
TEST_F(FRevelContent, IdsCountOnAfterRemovals)
{
	FTestWorld World;
	UTestRevelList* List = RevelTest::ListOf(World);
	ASSERT_NE(List, nullptr) << "the server spawns the revel actor at start";

	TArray<ATestRevelMember*> Members;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Members.Add(SpawnMember(World));
		EXPECT_FALSE(Members.Last()->Member->IsRegisteredToRevel());
		Members.Last()->Member->RegisterToRevel();
		EXPECT_EQ(Members.Last()->Member->GetRevelId().Id, Index);
	}
	EXPECT_EQ(RevelTest::IdsOf(List), (TArray<int32>{0, 1, 2}));
	EXPECT_EQ(List->GetCount(), 3);

	Members[1]->Member->UnregisterFromRevel();
	// Unregistering puts the member's id back to -1, the value for "not registered".
	EXPECT_EQ(Members[1]->Member->GetRevelId().Id, -1);
	EXPECT_EQ(Members[1]->Member->Unregistered, 1);
	EXPECT_EQ(RevelTest::IdsOf(List), (TArray<int32>{0, 2}));
	EXPECT_EQ(List->GetRevelMemberDataObjectByRevelId(FRevelId(1)), nullptr);
	EXPECT_EQ(List->GetRevelMemberDataObjectByComponent(Members[1]->Member), nullptr) << "an unregistered component has none";

	ATestRevelMember* Fourth = SpawnMember(World);
	Fourth->Member->RegisterToRevel();
	EXPECT_EQ(Fourth->Member->GetRevelId().Id, 3) << "ids are never given twice";
	// Removing id 0 frees the lowest number just before a member comes back, so a reused id would
	// show up here as 0 or 1 instead of 4.
	Members[0]->Member->UnregisterFromRevel();
	Members[1]->Member->RegisterToRevel();
	EXPECT_EQ(Members[1]->Member->GetRevelId().Id, 4) << "a member that comes back gets a new id";
	EXPECT_EQ(RevelTest::IdsOf(List), (TArray<int32>{2, 3, 4}));
	EXPECT_EQ(List->GetCount(), 3);
	// Five registrations less two removals leave three entries, so the component map drops its
	// keys along with the array.
	EXPECT_EQ(List->RevelMemberObjectMap.Num(), 3);

	UGX_RevelMemberDataObject* Data = Members[2]->Member->GetRevelMemberDataObject();
	ASSERT_NE(Data, nullptr);
	EXPECT_EQ(Data->GetRevelId().Id, 2);
	EXPECT_EQ(Data->GetRevelMemberComponent(), Members[2]->Member);
	// The list is the data object's outer, not the member, although the data object still points
	// back to its component.
	EXPECT_EQ(Data->GetOuter(), List);
	EXPECT_EQ(List->GetRevelMemberDataObjectByComponent(Members[2]->Member), Data);
	EXPECT_TRUE(List->GetReplicatedObjects().Contains(Data)) << "replicated as a subobject of the list";
	EXPECT_EQ(Members[2]->Member->Registered, 1);
}

TEST_F(FRevelContent, RegisteringAndUnregisteringTellTheListAndTheDataObject)
{
	FTestWorld World;
	UTestRevelList* List = RevelTest::ListOf(World);
	ASSERT_NE(List, nullptr);
	ATestRevelMember* Member = SpawnMember(World);
	Member->Member->RegisterToRevel();
	// The pointer is taken while the member is registered; after unregistering, the member no
	// longer leads to its data object.
	UTestRevelData* Data = RevelTest::DataOf(Member->Member->GetRevelMemberDataObject());
	ASSERT_NE(Data, nullptr);
	EXPECT_EQ(Data->Events, (TArray<FString>{TEXT("initialize ") + Member->GetName(), TEXT("callbacks")}));

	Member->Member->UnregisterFromRevel();
	// Teardown mirrors setup in reverse: callbacks go first, then the object is deinitialized.
	EXPECT_EQ(Data->Events,
		(TArray<FString>{TEXT("initialize ") + Member->GetName(), TEXT("callbacks"), TEXT("uncallbacks"), TEXT("deinitialize")}));
	// The id is still 0 in both closing events, so the data object keeps its id while the list is
	// being told, even though the member ends up with -1.
	EXPECT_EQ(List->Events, (TArray<FString>{TEXT("registered 0"), TEXT("unregistering 0"), TEXT("unregistered 0")}));
	EXPECT_FALSE(List->GetReplicatedObjects().Contains(Data)) << "released from replication";
	EXPECT_TRUE(IsValid(Data)) << "not destroyed by the list";

	// A member registering at begin play; a member leaving play leaves the revel.
	ATestRevelMember::bRegisterOnBeginPlay = true;
	// The flag was set before this spawn because the constructor copies it. The member gets id 1,
	// since 0 was spent on the first one.
	ATestRevelMember* OnBeginPlay = SpawnMember(World);
	EXPECT_EQ(OnBeginPlay->Member->GetRevelId().Id, 1);
	// No explicit unregister is made: destroying the actor has to empty the list and tell the
	// component once.
	OnBeginPlay->Destroy();
	EXPECT_EQ(List->GetCount(), 0);
	EXPECT_EQ(OnBeginPlay->Member->Unregistered, 1);
}

TEST_F(FRevelContent, ADataObjectFollowsItsCharactersPlayerState)
{
	FTestWorld World;
	UTestRevelList* List = RevelTest::ListOf(World);
	ASSERT_NE(List, nullptr);
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	APlayerState* Before = World->SpawnActor<APlayerState>();
	// The player state is set before the member registers, so the data object has to pick up a
	// state that is already there as well as later changes.
	Character->SetPlayerState(Before);
	UGX_RevelMemberComponent* Member = NewObject<UGX_RevelMemberComponent>(Character, FName(TEXT("RevelMember")));
	Member->RevelMemberObjectTypeClass = UTestRevelData::StaticClass();
	// A component made with NewObject on a live actor has to be registered with the engine by
	// hand. The data class is set first because registering to the revel needs it.
	Member->RegisterComponent();
	Member->RegisterToRevel();
	UTestRevelData* Data = RevelTest::DataOf(Member->GetRevelMemberDataObject());
	ASSERT_NE(Data, nullptr);
	APlayerState* After = World->SpawnActor<APlayerState>();
	Character->SetPlayerState(After);
	// The first player state event comes after "callbacks", as part of registering. The second
	// comes from the change alone, without another registration.
	EXPECT_EQ(Data->Events, (TArray<FString>{TEXT("initialize ") + Character->GetName(), TEXT("callbacks"),
								TEXT("player state true ") + Before->GetName(), TEXT("player state true ") + After->GetName()}))
		<< *FString::Join(Data->Events, TEXT(", "));
}

TEST_F(FRevelContent, ASecondRegisterKeepsTheIdAndCreatesNothing)
{
	FTestWorld World;
	UTestRevelList* List = RevelTest::ListOf(World);
	ASSERT_NE(List, nullptr);
	ATestRevelMember* Member = SpawnMember(World);
	Member->Member->RegisterToRevel();
	UGX_RevelMemberDataObject* First = Member->Member->GetRevelMemberDataObject();

	FScopedLogCapture Capture(false);
	Member->Member->RegisterToRevel();
	// The first repeat went through the member, this one goes straight to the list, so both ways
	// in are covered. Each of the two calls accounts for one of the warnings counted below.
	EXPECT_EQ(List->RegisterRevelMember(Member->Member, UTestRevelData::StaticClass()).Id, 0) << "the list answers the id it gave";
	EXPECT_EQ(Member->Member->GetRevelId().Id, 0);
	EXPECT_EQ(Member->Member->Registered, 1);
	EXPECT_EQ(List->GetRevelMemberDataObjects().Num(), 1);
	EXPECT_EQ(List->GetReplicatedObjects().Num(), 1);
	// The lookup still gives the first data object, so the repeat did not replace it with a new
	// one under the same id.
	EXPECT_EQ(List->GetRevelMemberDataObjectByRevelId(FRevelId(0)), First);
	EXPECT_EQ(Capture.Count(LogKestrune.GetCategoryName(), ELogVerbosity::Warning, TEXT("is registered already (revel id 0)")), 2);

	// Its one data object leaves with it.
	Member->Member->UnregisterFromRevel();
	// A data object left over from a repeated register would remain here, in the count or among
	// the replicated objects.
	EXPECT_EQ(List->GetCount(), 0);
	EXPECT_TRUE(List->GetReplicatedObjects().IsEmpty());
}

TEST_F(FRevelContent, WhatCannotRegisterRegistersNothing)
{
	FTestWorld World;
	UTestRevelList* List = RevelTest::ListOf(World);
	ASSERT_NE(List, nullptr);
	ATestRevelMember* Member = SpawnMember(World);

	FScopedLogCapture Capture(false);
	// A class that is no data-object class, or none.
	EXPECT_EQ(List->RegisterRevelMember(Member->Member, UObject::StaticClass()).Id, -1);
	// The null class and the plain UObject class both give id -1 and the same error, which is why
	// two are counted.
	EXPECT_EQ(List->RegisterRevelMember(Member->Member, nullptr).Id, -1);
	EXPECT_EQ(Errors(Capture, TEXT("UGX_RevelMemberListComponent::RegisterRevelMember: InRevelMemberDataClass is not valid")), 2);
	// The ensure counter is global, so it is cleared first to count just the one from the next
	// register call.
	FDebug::ResetEnsures();
	Member->Member->RevelMemberObjectTypeClass = nullptr;
	Member->Member->RegisterToRevel();
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1) << "the member's class must be set";
	// The class is put back so that the authority check further down is the one reason left for
	// refusing the member.
	Member->Member->RevelMemberObjectTypeClass = UTestRevelData::StaticClass();

	// Unregistering a member that is not registered.
	List->UnregisterRevelMember(Member->Member);
	// Unregistering a stranger through the list is reported as an error and leaves the list as it
	// was.
	EXPECT_EQ(Errors(Capture, TEXT("UGX_RevelMemberDataObject could not be found, hence, no object was removed when unregistering")), 1);

	// Only the authority registers.
	Member->SetRole(ROLE_SimulatedProxy);
	// The member is valid in every other way, so its role alone stops it here. The role is lowered
	// for this one call and then restored.
	Member->Member->RegisterToRevel();
	Member->SetRole(ROLE_Authority);
	EXPECT_FALSE(Member->Member->IsRegisteredToRevel());
	EXPECT_EQ(List->GetCount(), 0);
	EXPECT_TRUE(List->GetReplicatedObjects().IsEmpty());
}

// With no actor class configured there is no list to join: the subsystem reports it at world
// start, and the member reports it again when it tries to initialize.
TEST_F(FRevelContent, WithoutARevelActorClassNoMemberRegisters)
{
	// The setting is cleared before the world is built because the subsystem reads it at start.
	// The fixture's TearDown puts the earlier class back.
	UGX_RevelDeveloperSettings::GetRefUnsafe().RevelActor.Reset();
	ATestRevelMember::bRegisterOnBeginPlay = true;
	// The capture opens before the world does, otherwise the error logged during startup would be
	// missed.
	FScopedLogCapture Capture(false);
	FTestWorld World;
	UGX_RevelSubsystem* Subsystem = World->GetSubsystem<UGX_RevelSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	EXPECT_EQ(Subsystem->GetActor(), nullptr);
	EXPECT_EQ(Subsystem->GetSubsystemActorClass().Get(), nullptr);
	// The two getters above ran before this count, so it also shows that asking again for the
	// actor or its class does not log again.
	EXPECT_EQ(Errors(Capture, TEXT("UGX_RevelSubsystem::LoadRevelActor TSoftClassPtr to AGX_RevelSubsystemActor was nullptr in developer settings")), 1)
		<< "reported once";

	// Registration at begin play is on, so the spawn itself makes the attempt.
	ATestRevelMember* Member = SpawnMember(World);
	EXPECT_FALSE(Member->Member->IsRegisteredToRevel());
	EXPECT_EQ(Member->Member->GetRevelMemberListComponent(), nullptr);
	EXPECT_EQ(Errors(Capture, TEXT("UGX_RevelMemberComponent::TryInitialize: RevelSubsystemActor does not exit, which is always should")), 1);
	Member->Destroy();
	// Destroying the member must not try to remove a data object it never had, which would log the
	// error a stranger gets.
	EXPECT_EQ(Errors(Capture, TEXT("could not be found")), 0) << "a member that never registered leaves quietly";
}

TEST_F(FRevelContent, WithoutACallbackSubsystemNothingIsRegistered)
{
	// A world kind that gets no subsystems by itself: the revel is added by hand, the callbacks are not.
	FTestWorld World(EWorldType::GamePreview);
	ASSERT_EQ(World->GetSubsystem<UGX_CallbackSubsystem>(), nullptr);
	// The revel subsystem is added before the member is spawned, so the member finds its list when
	// it initializes.
	ASSERT_NE(World->AddSubsystem<UGX_RevelSubsystem>(), nullptr);
	UTestRevelList* List = RevelTest::ListOf(World);
	ASSERT_NE(List, nullptr);
	ATestRevelMember* Member = SpawnMember(World);
	// The member does have its list, so the refusal below can come from nothing but the missing
	// callback subsystem.
	ASSERT_EQ(Member->Member->GetRevelMemberListComponent(), List);

	FScopedLogCapture Capture(false);
	Member->Member->RegisterToRevel();
	EXPECT_FALSE(Member->Member->IsRegisteredToRevel());
	EXPECT_EQ(Member->Member->Registered, 0);
	// The count, the array and the replicated objects are all checked, so a registration given up
	// halfway would leave a trace in one of them.
	EXPECT_EQ(List->GetCount(), 0);
	EXPECT_TRUE(List->GetRevelMemberDataObjects().IsEmpty());
	EXPECT_TRUE(List->GetReplicatedObjects().IsEmpty());
	EXPECT_EQ(Errors(Capture, TEXT("the world has no callback subsystem")), 1);

	// Without the revel subsystem at all, a member says so.
	FTestWorld Bare(EWorldType::GamePreview);
	ATestRevelMember* Stranger = SpawnMember(Bare);
	// The same capture is still running. The member in the first world had its subsystem, so the
	// single error belongs to this one.
	EXPECT_EQ(Errors(Capture, TEXT("UGX_RevelMemberComponent::TryInitialize: RevelSubsystem does not exit, which is always should")), 1);
	EXPECT_EQ(Stranger->Member->GetRevelMemberListComponent(), nullptr);
}
