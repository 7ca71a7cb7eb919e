/*
 * Checks the struct holder that carries payloads, then the subsystem that delivers them to
 * listeners by gameplay tag. The fixture takes the subsystem from a test world, and its helper
 * subscribes a lambda that appends what arrives to an array the test inspects. An emit runs the
 * listeners of its tag and of the parent tags, but not those of child tags, and also raises the
 * event for any callback. Listeners may be added or removed while an emit is under way, and the
 * tests pin down who is still called then.
 */
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystemPayloadType.h"
#include "Object/UObject/InstancedStruct.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Quest, "CallbackTest.Quest")
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Quest_Started, "CallbackTest.Quest.Started")
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Tutorial, "CallbackTest.Tutorial")

	struct FTestPayload : public FGX_CallbackSubsystemPayloadType
	{
		KSTRUCT_DERIVED(FTestPayload, FGX_CallbackSubsystemPayloadType, KPROPERTY(Count), KPROPERTY(Names))

		int32 Count = 0;
		// An array owns heap memory, so a copy that shared it would show up when one side is
		// changed.
		TArray<FString> Names;
	};

	// Shares nothing but the base with the other payload, which makes it the wrong type to ask for
	// in the type checks.
	struct FOtherPayload : public FGX_CallbackSubsystemPayloadType
	{
		KSTRUCT_DERIVED(FOtherPayload, FGX_CallbackSubsystemPayloadType, KPROPERTY(Value))

		float Value = 0.f;
	};

	// One delivery as a listener saw it. The payload is held by value, so it can be examined after
	// the emit has returned.
	struct FReceived
	{
		FGameplayTag Tag;
		FInstancedStruct Payload;
	};

	TEST(InstancedStruct, HoldsCopiesAndChecksTypes)
	{
		FInstancedStruct Empty;
		EXPECT_FALSE(Empty.IsValid());
		EXPECT_EQ(Empty.GetPtr<FTestPayload>(), nullptr);

		FTestPayload Source;
		Source.Count = 3;
		Source.Names = {TEXT("a"), TEXT("b")};
		FInstancedStruct Held = FInstancedStruct::Make(Source);
		ASSERT_TRUE(Held.IsValid());
		EXPECT_EQ(Held.GetScriptStruct(), FTestPayload::StaticStruct());
		// Readable as itself and as the base, not as an unrelated payload.
		EXPECT_NE(Held.GetPtr<FTestPayload>(), nullptr);
		EXPECT_NE(Held.GetPtr<FGX_CallbackSubsystemPayloadType>(), nullptr);
		EXPECT_EQ(Held.GetPtr<FOtherPayload>(), nullptr);

		// Copies are deep: changing the copy leaves the original.
		FInstancedStruct Copy = Held;
		// After this the copy holds a, b and c while the original still holds a and b.
		Copy.GetMutable<FTestPayload>().Names.Add(TEXT("c"));
		EXPECT_EQ(Held.Get<FTestPayload>().Names.Num(), 2);
		EXPECT_EQ(Copy.Get<FTestPayload>().Names.Num(), 3);
		// Equality compares contents, not identity: three names against two differ, and once the
		// third is popped the two are equal again.
		EXPECT_FALSE(Copy == Held);
		Copy.GetMutable<FTestPayload>().Names.Pop();
		EXPECT_TRUE(Copy == Held);

		// Assigning a value to itself keeps it; moving leaves the source empty.
		Copy = *&Copy;
		EXPECT_EQ(Copy.Get<FTestPayload>().Count, 3);
		FInstancedStruct Moved = MoveTemp(Copy);
		EXPECT_FALSE(Copy.IsValid());
		EXPECT_EQ(Moved.Get<FTestPayload>().Count, 3);

		// A default value of a descriptor, then reset.
		FInstancedStruct ByStruct(FOtherPayload::StaticStruct());
		ASSERT_NE(ByStruct.GetPtr<FOtherPayload>(), nullptr);
		EXPECT_FLOAT_EQ(ByStruct.Get<FOtherPayload>().Value, 0.f);
		ByStruct.Reset();
		EXPECT_FALSE(ByStruct.IsValid());
	}

	class CallbackSubsystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Subsystem = World->GetSubsystem<UGX_CallbackSubsystem>();
			// The world may already have created the subsystem; it is added by hand only when that
			// has not happened.
			if (Subsystem == nullptr)
			{
				Subsystem = World->AddSubsystem<UGX_CallbackSubsystem>();
			}
			ASSERT_NE(Subsystem, nullptr);
		}

		// The array is captured by reference, so it must stay alive for as long as the listener
		// can still be called.
		FDelegateHandle Record(FGameplayTag Tag, TArray<FReceived>& Into)
		{
			return Subsystem->ListenForCallback(Tag, FGX_CallbackDelegate::CreateLambda(
				[&Into](FGameplayTag EventTag, const FInstancedStruct& Payload) { Into.Add(FReceived{EventTag, Payload}); }));
		}

		FTestWorld World;
		UGX_CallbackSubsystem* Subsystem = nullptr;
	};

	TEST_F(CallbackSubsystemTest, ListenersOfTheTagAndItsParentsReceiveThePayload)
	{
		EXPECT_EQ(UGX_CallbackSubsystem::Get(World.Get()), Subsystem);
		EXPECT_EQ(UGX_CallbackSubsystem::Get(nullptr), nullptr);

		TArray<FReceived> Exact, Parent, Sibling, Any;
		Record(TAG_Test_Quest_Started, Exact);
		Record(TAG_Test_Quest, Parent);
		Record(TAG_Test_Tutorial, Sibling);
		// This event is not bound to a tag, so it sees each accepted emit once, however many
		// listeners match.
		Subsystem->OnAnyCallback.AddLambda([&Any](FGameplayTag Tag, const FInstancedStruct& Payload) { Any.Add(FReceived{Tag, Payload}); });

		FInstancedStruct Payload;
		Payload.InitializeAs<FTestPayload>();
		Payload.GetMutable<FTestPayload>().Count = 7;
		Subsystem->EmitCallback(TAG_Test_Quest_Started, Payload);

		ASSERT_EQ(Exact.Num(), 1);
		ASSERT_EQ(Parent.Num(), 1);
		EXPECT_TRUE(Sibling.IsEmpty());
		ASSERT_EQ(Any.Num(), 1);
		EXPECT_EQ(Exact[0].Tag, TAG_Test_Quest_Started.GetTag());
		// The parent's listener is told the tag that was emitted, not the one it subscribed to, so
		// it can tell child events apart.
		EXPECT_EQ(Parent[0].Tag, TAG_Test_Quest_Started.GetTag());
		ASSERT_NE(Parent[0].Payload.GetPtr<FTestPayload>(), nullptr);
		EXPECT_EQ(Parent[0].Payload.Get<FTestPayload>().Count, 7);

		// A parent event does not reach the child's listener.
		Subsystem->EmitCallback(TAG_Test_Quest, FInstancedStruct());
		EXPECT_EQ(Exact.Num(), 1);
		EXPECT_EQ(Parent.Num(), 2);
		// An empty payload is still delivered; listeners have to check validity before they read
		// it.
		EXPECT_FALSE(Parent[1].Payload.IsValid());
	}

	TEST_F(CallbackSubsystemTest, BadRequestsAreRefusedWithAWarning)
	{
		FScopedLogCapture Capture(false);
		TArray<FReceived> Any;
		Subsystem->OnAnyCallback.AddLambda([&Any](FGameplayTag Tag, const FInstancedStruct& Payload) { Any.Add(FReceived{Tag, Payload}); });
		// Without a tag no one could be matched, so the emit stops before even the event for any
		// callback is raised.
		Subsystem->EmitCallback(FGameplayTag(), FInstancedStruct::Make(FTestPayload()));
		EXPECT_TRUE(Any.IsEmpty());
		EXPECT_EQ(Capture.Count(FName(TEXT("LogGXCallbackSystem")), ELogVerbosity::Warning, TEXT("without a tag")), 1);

		// A missing tag and an unbound delegate are each refused with an invalid handle, and
		// neither leaves an entry in the listener count.
		EXPECT_FALSE(Subsystem->ListenForCallback(FGameplayTag(), FGX_CallbackDelegate::CreateLambda([](FGameplayTag, const FInstancedStruct&) {})).IsValid());
		EXPECT_FALSE(Subsystem->ListenForCallback(TAG_Test_Quest, FGX_CallbackDelegate()).IsValid());
		EXPECT_EQ(Subsystem->GetNumListeners(), 0);
		EXPECT_FALSE(Subsystem->StopListeningForCallback(FDelegateHandle()));
	}

	TEST_F(CallbackSubsystemTest, ListenersChangingDuringAnEmitFollowTheRules)
	{
		TArray<FString> Calls;
		FDelegateHandle Second;
		FDelegateHandle Late;
		// The first listener removes the second and adds a third.
		Subsystem->ListenForCallback(TAG_Test_Quest, FGX_CallbackDelegate::CreateLambda([&](FGameplayTag, const FInstancedStruct&) {
			Calls.Add(TEXT("first"));
			// Second is captured by reference because it is assigned only after this listener is
			// registered. On the next emit the handle matches nothing any more.
			Subsystem->StopListeningForCallback(Second);
			// Without this guard each emit would add another late listener.
			if (!Late.IsValid())
			{
				Late = Subsystem->ListenForCallback(TAG_Test_Quest,
					FGX_CallbackDelegate::CreateLambda([&](FGameplayTag, const FInstancedStruct&) { Calls.Add(TEXT("late")); }));
			}
		}));
		Second = Subsystem->ListenForCallback(TAG_Test_Quest,
			FGX_CallbackDelegate::CreateLambda([&](FGameplayTag, const FInstancedStruct&) { Calls.Add(TEXT("second")); }));

		Subsystem->EmitCallback(TAG_Test_Quest, FInstancedStruct());
		// The second listener was removed before its turn and is not called; the late one was
		// added during the emit and has to wait for the next. Two remain: first and late.
		EXPECT_EQ(Calls, (TArray<FString>{TEXT("first")}));
		EXPECT_EQ(Subsystem->GetNumListeners(), 2);

		// Emitting the child tag reaches both through the parent tag, in the order they were
		// registered.
		Subsystem->EmitCallback(TAG_Test_Quest_Started, FInstancedStruct());
		EXPECT_EQ(Calls, (TArray<FString>{TEXT("first"), TEXT("first"), TEXT("late")}));

		EXPECT_TRUE(Subsystem->StopListeningForCallback(Late));
		EXPECT_FALSE(Subsystem->StopListeningForCallback(Late));
		EXPECT_EQ(Subsystem->GetNumListeners(), 1);
	}

	TEST_F(CallbackSubsystemTest, ObjectListenersAreRemovedTogetherAndDebugPayloadsCarryTheirText)
	{
		struct FListenerObject
		{
			TArray<FString> Messages;
			void OnCallback(FGameplayTag, const FInstancedStruct& Payload)
			{
				// The pointer is null for any other payload type, so such deliveries are ignored
				// instead of misread.
				if (const FGX_CallbackSubsystemPayload_Debug* Debug = Payload.GetPtr<FGX_CallbackSubsystemPayload_Debug>())
				{
					Messages.Add(Debug->Message);
				}
			}
		} Listener;
		const FGameplayTag DebugTag = UGX_CallbackSubsystem::GetDebugCallbackTag();
		ASSERT_TRUE(DebugTag.IsValid());
		EXPECT_EQ(DebugTag.GetTagName(), FName(TEXT("Callback.Debug")));
		// A raw binding does not keep the listener alive, so its subscriptions have to be removed
		// before it goes out of scope.
		Subsystem->ListenForCallback(DebugTag, FGX_CallbackDelegate::CreateRaw(&Listener, &FListenerObject::OnCallback));
		Subsystem->ListenForCallback(TAG_Test_Tutorial, FGX_CallbackDelegate::CreateRaw(&Listener, &FListenerObject::OnCallback));

		Subsystem->EmitDebugCallback(TEXT("spawn a moose"));
		EXPECT_EQ(Listener.Messages, (TArray<FString>{TEXT("spawn a moose")}));

		// Drops both subscriptions by the address of the object, so no handles need to be kept.
		Subsystem->StopListeningForCallbacks(&Listener);
		EXPECT_EQ(Subsystem->GetNumListeners(), 0);
		Subsystem->EmitDebugCallback(TEXT("ignored"));
		EXPECT_EQ(Listener.Messages.Num(), 1);
	}
}
