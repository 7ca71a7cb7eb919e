// The game's ability system component turns the input of a frame into ability activations: held
// inputs keep their while-held abilities running, presses start the others or reach running ones,
// releases reach running ones, and the blocking tag drops all collected input.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the input that reaches it while it runs.
class UAbilityInputTestAbility : public UKestruneGameplayAbility
{
	KCLASS(UAbilityInputTestAbility, UKestruneGameplayAbility)

public:
	using UGameplayAbility::EndAbility;
	// Kept in call order, so a test can compare the sequence of calls as well as their number.
	std::vector<std::string> Events;

	void InputPressed(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		Events.push_back("pressed");
		Super::InputPressed(Handle, ActorInfo);
	}
	void InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		Events.push_back("released");
		Super::InputReleased(Handle, ActorInfo);
	}

protected:
	// Neither ends the ability nor calls the parent, so the instance stays active until something
	// ends it. That leaves later presses and releases a running ability to reach.
	void ActivateAbility(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*) override { Events.push_back("activated"); }
};

class UAbilityInputTestHeldAbility : public UAbilityInputTestAbility
{
	KCLASS(UAbilityInputTestHeldAbility, UAbilityInputTestAbility)

public:
	// Set in the constructor, so the class default object carries the policy as well as each
	// instance.
	UAbilityInputTestHeldAbility() { ActivationPolicy = EKestruneAbilityActivationPolicy::WhileInputActive; }
};

namespace
{
	FGameplayTag InputTag(const TCHAR* Name)
	{
		// Registers the tag on demand, so no tag table has to list it. The tests rely on the same
		// name giving an equal tag again: the one granted and the one pressed come from separate
		// calls.
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	class KestruneAbilityInput : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			AActor* Owner = World->SpawnActor<AActor>();
			AbilitySystem = NewObject<UKestruneAbilitySystemComponent>(Owner);
			AbilitySystem->RegisterComponent();
		}

		// Grants an ability of Class bound to the input tag; its running instance.
		UAbilityInputTestAbility* Grant(UClass* Class, const TCHAR* Input, FGameplayAbilitySpecHandle& OutHandle)
		{
			FGameplayAbilitySpec Spec(Class);
			// The tag must be on the spec before the grant, as it is what later ties a press to
			// this ability.
			Spec.DynamicAbilityTags.AddTag(InputTag(Input));
			OutHandle = AbilitySystem->GiveAbility(Spec);
			// Spec is only the local description; the instance is reached through the handle. A
			// failed grant gives null, which the tests assert on first.
			const FGameplayAbilitySpec* Granted = AbilitySystem->FindAbilitySpecFromHandle(OutHandle);
			return Granted ? Cast<UAbilityInputTestAbility>(Granted->GetPrimaryInstance()) : nullptr;
		}
		void Frame() { AbilitySystem->ProcessAbilityInput(1.f / 30.f, false); }

		FTestWorld World;
		UKestruneAbilitySystemComponent* AbilitySystem = nullptr;
	};
}

TEST_F(KestruneAbilityInput, APressStartsAnIdleAbilityAndLaterPressesAndReleasesReachItWhileItRuns)
{
	FGameplayAbilitySpecHandle Handle;
	UAbilityInputTestAbility* Ability = Grant(UAbilityInputTestAbility::StaticClass(), TEXT("AbilityInputTest.Attack"), Handle);
	ASSERT_NE(Ability, nullptr);

	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("AbilityInputTest.Attack")));
	Frame();
	EXPECT_TRUE(Ability->IsActive());
	// The press that starts the ability marks the spec as pressed, though it records no "pressed"
	// event: the ability was not running yet.
	EXPECT_TRUE(AbilitySystem->FindAbilitySpecFromHandle(Handle)->InputPressed);
	EXPECT_TRUE(AbilitySystem->GetInputPressedSpecHandles().IsEmpty());
	EXPECT_EQ(AbilitySystem->GetInputHeldSpecHandles().Num(), 1) << "held until released";

	Frame();
	EXPECT_EQ(Ability->Events, (std::vector<std::string>{"activated"})) << "holding does not press again";

	// The release is sent before the press on purpose. Both are only collected here, and the next
	// frame handles presses first, so the events read "pressed", "released" whatever the order of
	// these two calls.
	AbilitySystem->AbilityInputTagReleased(InputTag(TEXT("AbilityInputTest.Attack")));
	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("AbilityInputTest.Attack")));
	Frame();
	EXPECT_EQ(Ability->Events, (std::vector<std::string>{"activated", "pressed", "released"})) << "pressed before released in one frame";
	EXPECT_TRUE(Ability->IsActive()) << "a press-started ability ends by itself, not on release";
	// The release is handled last, so the flag ends up false even though the press was the later
	// call.
	EXPECT_FALSE(AbilitySystem->FindAbilitySpecFromHandle(Handle)->InputPressed);
	EXPECT_TRUE(AbilitySystem->GetInputReleasedSpecHandles().IsEmpty());

	// Input of a tag no ability spec carries selects nothing.
	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("AbilityInputTest.Unbound")));
	// The last frame had already emptied the list, so any entry here could only come from the
	// unbound tag.
	EXPECT_TRUE(AbilitySystem->GetInputPressedSpecHandles().IsEmpty());
}

TEST_F(KestruneAbilityInput, AWhileHeldAbilityRunsAsLongAsItsInputIsHeld)
{
	FGameplayAbilitySpecHandle Handle;
	UAbilityInputTestAbility* Ability = Grant(UAbilityInputTestHeldAbility::StaticClass(), TEXT("AbilityInputTest.Block"), Handle);
	ASSERT_NE(Ability, nullptr);

	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("AbilityInputTest.Block")));
	Frame();
	EXPECT_TRUE(Ability->IsActive());
	// Ends the ability by hand while its input is still held. The next frame starts it again
	// without a new press, which gives the second "activated".
	Ability->EndAbility();
	Frame();
	EXPECT_TRUE(Ability->IsActive()) << "still held: started again";
	AbilitySystem->AbilityInputTagReleased(InputTag(TEXT("AbilityInputTest.Block")));
	Frame();
	EXPECT_FALSE(Ability->IsActive()) << "ended on release";
	// One more frame shows that the release also took the input off the held ones; otherwise the
	// ability would start again here.
	Frame();
	EXPECT_FALSE(Ability->IsActive());
	// Frame one activates, frame two activates again, frame three delivers the release, frame four
	// adds nothing. There is no "pressed", since the only press came while the ability was idle.
	EXPECT_EQ(Ability->Events, (std::vector<std::string>{"activated", "activated", "released"}));
}

TEST_F(KestruneAbilityInput, TheBlockingTagDropsTheCollectedInput)
{
	FGameplayAbilitySpecHandle Pressed, Held;
	UAbilityInputTestAbility* PressedAbility = Grant(UAbilityInputTestAbility::StaticClass(), TEXT("AbilityInputTest.Attack"), Pressed);
	UAbilityInputTestAbility* HeldAbility = Grant(UAbilityInputTestHeldAbility::StaticClass(), TEXT("AbilityInputTest.Block"), Held);
	ASSERT_TRUE(PressedAbility && HeldAbility);

	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("AbilityInputTest.Attack")));
	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("AbilityInputTest.Block")));
	// Added after both presses, so the input is already collected and it is the frame that has to
	// drop it.
	AbilitySystem->AddLooseGameplayTag(KestruneGameplayTags::TAG_Gameplay_AbilityInputBlocked);
	Frame();
	EXPECT_FALSE(PressedAbility->IsActive());
	EXPECT_FALSE(HeldAbility->IsActive());
	EXPECT_TRUE(AbilitySystem->GetInputPressedSpecHandles().IsEmpty());
	// The held list must be emptied too, or the while-held ability would start in the first frame
	// after the tag is gone.
	EXPECT_TRUE(AbilitySystem->GetInputHeldSpecHandles().IsEmpty());

	AbilitySystem->RemoveLooseGameplayTag(KestruneGameplayTags::TAG_Gameplay_AbilityInputBlocked);
	Frame();
	EXPECT_FALSE(PressedAbility->IsActive()) << "input collected while blocked never comes back";
	EXPECT_FALSE(HeldAbility->IsActive());
}
