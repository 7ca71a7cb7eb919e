// Gameplay effects on one machine: the aggregator's evaluation rules, magnitudes of every kind, instant,
// lasting and periodic effects on the world clock, stacks, events and their order, removal inside a walk,
// tag requirements, attribute reflection and the base-value operations.
#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/ActiveGameplayEffectsContainer.h"
#include "GameplayAbilities/Effects/EffectTestTypes.h"
#include "GameplayAbilities/GameplayEffectAggregator.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using EffectTest::Modifier;
using EffectTest::NewEffect;
using EffectTest::Tag;

namespace
{
	// Gives each test a new world with one pawn, its ability system component and a set holding
	// Health 100, Armor 10 and Speed 600. The expected numbers in the tests start from these
	// values.
	class GameplayEffects : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Pawn = World->SpawnActor<AEffectTestPawn>();
			ASSERT_NE(Pawn, nullptr);
			Component = Pawn->AbilitySystem;
			Set = Pawn->AddAttributes();
		}

		// The context comes from the same component, so the pawn is both source and target.
		// Captures of the source's Armor therefore read this set's 10.
		FActiveGameplayEffectHandle Apply(const UGameplayEffect* Effect, float Level = 1.f)
		{
			return Component->ApplyGameplayEffectToSelf(Effect, Level, Component->MakeEffectContext());
		}
		float Health() const { return Component->GetNumericAttribute(UEffectTestAttributes::GetHealthAttribute()); }
		float HealthBase() const { return Component->GetNumericAttributeBase(UEffectTestAttributes::GetHealthAttribute()); }
		double Now() const { return World->GetTimeSeconds(); }
		// Steps the world by 0.1 s and stops at the first frame that reaches Time, so it can
		// overshoot by almost one step: 1.05 ends near 1.1. The 1e-6 allows for rounding; without
		// it a clock a hair below Time would run one frame more.
		void TickUntil(double Time)
		{
			while (Now() + 1e-6 < Time)
			{
				World.Tick(0.1f);
			}
		}

		// Owns the actors that the raw pointers below refer to. The pointers are filled in by
		// SetUp and are good only while this world lives.
		FTestWorld World;
		AEffectTestPawn* Pawn = nullptr;
		UAbilitySystemComponent* Component = nullptr;
		UEffectTestAttributes* Set = nullptr;
	};

	// Marks only the first modifier of the largest magnitude as counting, and none when that one's effect
	// is ignored (the "best modifier only" rule).
	void KeepOnlyTheLargest(const FAggregatorEvaluateParameters& Parameters, const FAggregator* Aggregator)
	{
		TArray<const FAggregatorMod*> Mods;
		Aggregator->GetAllAggregatorMods(Mods);
		const FAggregatorMod* Best = nullptr;
		for (const FAggregatorMod* Mod : Mods)
		{
			// Each modifier is first ruled out, so at most one can end up counting and a mark left
			// by an earlier call does not linger.
			Mod->SetExplicitQualifies(false);
			// The strict comparison keeps the first of equals: with 5, 12 and 12 the second
			// modifier is chosen.
			if (!Best || Mod->EvaluatedMagnitude > Best->EvaluatedMagnitude)
			{
				Best = Mod;
			}
		}
		if (Best && !Parameters.IgnoreHandles.Contains(Best->ActiveHandle))
		{
			Best->SetExplicitQualifies(true);
		}
	}
	// Aggregators are given the address of this object, so it lives at namespace scope and
	// outlasts each of them.
	const FAggregatorEvaluateMetaData KeepOnlyTheLargestMetaData(&KeepOnlyTheLargest);
}

TEST(GameplayEffectAggregator, EvaluatesByChannelOperationAndQualification)
{
	const FGameplayTag Buffed = Tag(TEXT("Test.Aggregator.Buffed"));
	FGameplayTagRequirements NeedsBuffed;
	NeedsBuffed.RequireTags.AddTag(Buffed);

	// One modifier of a row. Fields left out keep their defaults: the first channel, no tag
	// requirement, not ignored.
	struct FMod
	{
		float Magnitude;
		EGameplayModOp Op;
		EGameplayModEvaluationChannel Channel = EGameplayModEvaluationChannel::Channel0;
		bool bNeedsBuffed = false;
		bool bIgnored = false;
	};
	struct FCase
	{
		const char* Label;
		std::vector<FMod> Mods;
		float Expected;
		bool bCustom = false;
	};
	using EGameplayModEvaluationChannel::Channel1;
	// Every row starts from a base of 10. Adds come before multipliers whatever the order of
	// adding: (10 + 5) x 2 = 30. Multipliers sum their distance from 1, so 2 and 1.5 make 2.5 and
	// give 25. Divisors sum the same way: two of 0.5 make 1 - 0.5 - 0.5 = 0, which is skipped.
	// Each channel takes the result of the one before as its base, so an override of 7 followed by
	// +3 in Channel1 gives 10. In the last row the first 12 wins although its tag is absent: 10 +
	// 12 = 22.
	const std::vector<FCase> Cases = {
		{"no modifiers keeps the base", {}, 10.f},
		{"adds sum", {{5.f, EGameplayModOp::Additive}, {-2.f, EGameplayModOp::Additive}}, 13.f},
		{"add then multiply", {{2.f, EGameplayModOp::Multiplicitive}, {5.f, EGameplayModOp::Additive}}, 30.f},
		{"multipliers add their bonus", {{2.f, EGameplayModOp::Multiplicitive}, {1.5f, EGameplayModOp::Multiplicitive}}, 25.f},
		{"divide", {{4.f, EGameplayModOp::Division}}, 2.5f},
		{"a divisor summing to zero divides nothing", {{0.5f, EGameplayModOp::Division}, {0.5f, EGameplayModOp::Division}}, 10.f},
		{"override wins in its channel", {{5.f, EGameplayModOp::Additive}, {7.f, EGameplayModOp::Override}}, 7.f},
		{"a later channel builds on an override", {{7.f, EGameplayModOp::Override}, {3.f, EGameplayModOp::Additive, Channel1}}, 10.f},
		{"a later channel's multiplier scales the first channel", {{5.f, EGameplayModOp::Additive}, {2.f, EGameplayModOp::Multiplicitive, Channel1}}, 30.f},
		{"an override tie keeps the first added", {{7.f, EGameplayModOp::Override}, {9.f, EGameplayModOp::Override}}, 7.f},
		{"a modifier disqualified by target tags", {{5.f, EGameplayModOp::Additive, {}, true}, {1.f, EGameplayModOp::Additive}}, 11.f},
		{"an ignored handle does not count", {{5.f, EGameplayModOp::Additive, {}, false, true}, {1.f, EGameplayModOp::Additive}}, 11.f},
		{"an ignored override falls back to the next", {{7.f, EGameplayModOp::Override, {}, false, true}, {9.f, EGameplayModOp::Override}}, 9.f},
		{"a custom qualification keeps one and overrules the tags",
			{{5.f, EGameplayModOp::Additive}, {12.f, EGameplayModOp::Additive, {}, true}, {12.f, EGameplayModOp::Additive}}, 22.f, true},
	};
	for (const FCase& Case : Cases)
	{
		FAggregator Aggregator(10.f);
		FAggregatorEvaluateParameters Parameters;
		// The parameters hold a pointer to this container, so it must live until Evaluate returns.
		// Being empty, it fails the requirement of each modifier that needs Buffed.
		FGameplayTagContainer NoTags;
		Parameters.TargetTags = &NoTags;
		for (const FMod& Mod : Case.Mods)
		{
			// A handle of its own for each modifier lets one be ignored without touching the
			// others of the row.
			const FActiveGameplayEffectHandle Handle = FActiveGameplayEffectHandle::GenerateNewHandle();
			Aggregator.AddAggregatorMod(Mod.Magnitude, Mod.Op, Mod.Channel, nullptr, Mod.bNeedsBuffed ? &NeedsBuffed : nullptr, Handle);
			if (Mod.bIgnored)
			{
				Parameters.IgnoreHandles.Add(Handle);
			}
		}
		// The rule is set after the modifiers are in, and it runs as part of the evaluation below.
		if (Case.bCustom)
		{
			Aggregator.SetEvaluationMetaData(&KeepOnlyTheLargestMetaData);
		}
		EXPECT_FLOAT_EQ(Aggregator.Evaluate(Parameters), Case.Expected) << Case.Label;
	}
}

TEST(GameplayEffectAggregator, ContributionIsWhatTheHandleAddsAndDirtyFiresOnChange)
{
	FAggregator Aggregator(10.f);
	int32 Dirty = 0;
	// Bound before the first modifier is added, so both adds are counted.
	Aggregator.OnDirty.AddLambda([&Dirty](FAggregator*) { ++Dirty; });
	const FActiveGameplayEffectHandle A = FActiveGameplayEffectHandle::GenerateNewHandle();
	const FActiveGameplayEffectHandle B = FActiveGameplayEffectHandle::GenerateNewHandle();
	Aggregator.AddAggregatorMod(5.f, EGameplayModOp::Additive, EGameplayModEvaluationChannel::Channel0, nullptr, nullptr, A);
	Aggregator.AddAggregatorMod(2.f, EGameplayModOp::Multiplicitive, EGameplayModEvaluationChannel::Channel0, nullptr, nullptr, B);
	FAggregatorEvaluateParameters Parameters;
	EXPECT_FLOAT_EQ(Aggregator.EvaluateContribution(Parameters, A), 10.f) << "(10 + 5) x 2 - 10 x 2";
	// Without B the multiplier is gone: (10 + 5) x 2 - (10 + 5) = 15. The two contributions add up
	// to 25, not to the 20 gained over the base, because the modifiers act on each other.
	EXPECT_FLOAT_EQ(Aggregator.EvaluateContribution(Parameters, B), 15.f);
	// An invalid handle owns no modifier, so leaving it out changes nothing.
	EXPECT_FLOAT_EQ(Aggregator.EvaluateContribution(Parameters, FActiveGameplayEffectHandle()), 0.f);
	Aggregator.RemoveAggregatorMod(A);
	// The second removal finds nothing under A and must not fire the delegate.
	Aggregator.RemoveAggregatorMod(A);
	// The base is already 10, so this call is no change; only the next one, to 20, notifies.
	Aggregator.SetBaseValue(10.f);
	Aggregator.SetBaseValue(20.f);
	EXPECT_EQ(Dirty, 4) << "two adds, one removal and one base change; no-ops tell nobody";
	// With A gone, the new base and the multiplier remain: 20 x 2 = 40.
	EXPECT_FLOAT_EQ(Aggregator.Evaluate(Parameters), 40.f);
}

TEST_F(GameplayEffects, AnInstantEffectChangesTheBaseThroughTheSetsHooks)
{
	UGameplayEffect* Hit = NewEffect(EGameplayEffectDurationType::Instant);
	Hit->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(-30.f)));
	// The override asks for -5, below what the set allows, so the result shows whether instant
	// changes also pass through the clamp.
	Hit->Modifiers.Add(Modifier(UEffectTestAttributes::GetArmorAttribute(), EGameplayModOp::Override, FScalableFloat(-5.f)));

	const FActiveGameplayEffectHandle Handle = Apply(Hit);
	EXPECT_FALSE(Handle.IsValid()) << "an instant effect leaves nothing active";
	EXPECT_EQ(Component->GetNumActiveGameplayEffects(), 0);
	EXPECT_FLOAT_EQ(HealthBase(), 70.f);
	EXPECT_FLOAT_EQ(Health(), 70.f);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetArmorAttribute()), 0.f) << "PreAttributeChange clamps";
	// The pre hook still sees the raw -5, as the clamp acts later, when the value is written. The
	// modifiers run one after the other in the order they were added, each with its own pair of
	// hooks.
	EXPECT_EQ(Set->Hooks, (std::vector<FString>{TEXT("pre Health -30"), TEXT("post Health"), TEXT("pre Armor -5"), TEXT("post Armor")}));

	// From here the set refuses each execution. A second hit that got through would leave Health
	// at 40.
	Set->bAcceptExecutes = false;
	Apply(Hit);
	EXPECT_FLOAT_EQ(HealthBase(), 70.f) << "PreGameplayEffectExecute may drop the change";
}

TEST_F(GameplayEffects, MagnitudesOfEveryKind)
{
	const FGameplayTag DataTag = Tag(TEXT("Test.Data.Bonus"));
	const FGameplayAttribute HealthAttribute = UEffectTestAttributes::GetHealthAttribute();

	// The pre-add goes in before the coefficient and the post-add after it: 2 x (10 + 1) + 3 = 25.
	FAttributeBasedFloat FromArmor;
	FromArmor.Coefficient = FScalableFloat(2.f);
	FromArmor.PreMultiplyAdditiveValue = FScalableFloat(1.f);
	FromArmor.PostMultiplyAdditiveValue = FScalableFloat(3.f);
	FromArmor.BackingAttribute = FGameplayEffectAttributeCaptureDefinition(UEffectTestAttributes::GetArmorAttribute(),
		EGameplayEffectAttributeCaptureSource::Source, false);
	FCustomCalculationBasedFloat HalfArmor;
	// The calculation class returns 10 x 0.5 = 5, and the coefficient of 1 leaves that as it is.
	HalfArmor.CalculationClassMagnitude = UEffectTestHalfArmorCalculation::StaticClass();
	HalfArmor.Coefficient = FScalableFloat(1.f);
	FSetByCallerFloat ByTag;
	ByTag.DataTag = DataTag;

	struct FCase
	{
		const char* Label;
		FGameplayEffectModifierMagnitude Magnitude;
		float SetByCaller;
		bool bSetValue;
		float Expected;
	};
	// The last two rows share one magnitude and differ only in whether the caller supplies a
	// value.
	const std::vector<FCase> Cases = {
		{"scalable float", FScalableFloat(4.f), 0.f, false, 4.f},
		{"attribute based: 2 x (armor 10 + 1) + 3", FromArmor, 0.f, false, 25.f},
		{"custom calculation: half the armor", HalfArmor, 0.f, false, 5.f},
		{"set by caller", ByTag, 8.f, true, 8.f},
		{"set by caller never set counts as 0", ByTag, 0.f, false, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		UGameplayEffect* Buff = NewEffect(EGameplayEffectDurationType::Infinite);
		Buff->Modifiers.Add(Modifier(HealthAttribute, EGameplayModOp::Additive, Case.Magnitude));
		// The spec is built by hand instead of through Apply, because the caller's value has to be
		// put into it before it is applied.
		FGameplayEffectSpec Spec(Buff, Component->MakeEffectContext());
		if (Case.bSetValue)
		{
			Spec.SetSetByCallerMagnitude(DataTag, Case.SetByCaller);
		}
		// In place before the application, since that is when a missing caller value is reported.
		// A new capture for each row keeps the message of one from counting for another.
		FScopedLogCapture Capture(false);
		const FActiveGameplayEffectHandle Handle = Component->ApplyGameplayEffectSpecToSelf(Spec);
		EXPECT_FLOAT_EQ(Health(), 100.f + Case.Expected) << Case.Label;
		// The message is expected only when the magnitude is set by caller and no value was given.
		// The other kinds also leave bSetValue false, so the type has to be checked too.
		EXPECT_EQ(Capture.Contains(TEXT("had not yet been set by caller")), !Case.bSetValue
				&& Case.Magnitude.GetMagnitudeCalculationType() == EGameplayEffectMagnitudeCalculation::SetByCaller)
			<< Case.Label;
		// Taking the buff off brings Health back to 100, which the next row counts on.
		EXPECT_TRUE(Component->RemoveActiveGameplayEffect(Handle));
		EXPECT_FLOAT_EQ(Health(), 100.f) << Case.Label << ": removal restores the value";
	}
}

TEST_F(GameplayEffects, AnExecutionChangesBasesFromCapturedValues)
{
	// The effect has no modifiers; the whole change comes from what the execution puts out.
	UGameplayEffect* Strike = NewEffect(EGameplayEffectDurationType::Instant);
	FGameplayEffectExecutionDefinition Execution;
	Execution.CalculationClass = UEffectTestDamageExecution::StaticClass();
	Strike->Executions.Add(Execution);
	FGameplayEffectSpec Spec(Strike, Component->MakeEffectContext());
	// The tag must be the one the execution asks for, or it would find no damage value. The result
	// is 100 - (25 - 10) = 85.
	Spec.SetSetByCallerMagnitude(Tag(TEXT("Test.Data.Damage")), 25.f);
	Component->ApplyGameplayEffectSpecToSelf(Spec);
	EXPECT_FLOAT_EQ(HealthBase(), 85.f) << "25 damage less 10 armor";
}

TEST_F(GameplayEffects, ADurationEndsOnTheFrameThatReachesIt)
{
	UGameplayEffect* Haste = NewEffect(EGameplayEffectDurationType::HasDuration, 2.f);
	Haste->Modifiers.Add(Modifier(UEffectTestAttributes::GetSpeedAttribute(), EGameplayModOp::Multiplicitive, FScalableFloat(1.5f)));
	const FActiveGameplayEffectHandle Handle = Apply(Haste);
	ASSERT_TRUE(Handle.IsValid());
	// The multiplier works on the current value, 600 x 1.5 = 900, while the base stays where the
	// value can return to.
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetSpeedAttribute()), 900.f);
	EXPECT_FLOAT_EQ(Component->GetNumericAttributeBase(UEffectTestAttributes::GetSpeedAttribute()), 600.f) << "a lasting effect leaves the base";

	// A negative time cannot come from the world clock, so it stands for an effect that has not
	// ended.
	double EndedAt = -1.0;
	Component->OnAnyGameplayEffectRemovedDelegate.AddLambda([this, &EndedAt](const FActiveGameplayEffect&) { EndedAt = Now(); });
	// Stops one 0.1 s frame short of the end, so the single tick further down is the one that has
	// to end the effect.
	TickUntil(1.9);
	EXPECT_NE(Component->GetActiveGameplayEffect(Handle), nullptr) << "still active at " << Now();
	EXPECT_NEAR(Component->GetActiveGameplayEffect(Handle)->GetTimeRemaining(Now()), 0.1, 1e-4);
	World.Tick(0.1f);
	EXPECT_NEAR(EndedAt, 2.0, 1e-4) << "ends in the frame whose time reaches 2 s";
	EXPECT_EQ(Component->GetActiveGameplayEffect(Handle), nullptr);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetSpeedAttribute()), 600.f);
}

TEST_F(GameplayEffects, APeriodicEffectExecutesOnEveryPeriod)
{
	// The 1.6 s fall between the third period at 1.5 and the fourth at 2.0, so three executions
	// fit and none meets the expiry.
	UGameplayEffect* Regen = NewEffect(EGameplayEffectDurationType::HasDuration, 1.6f);
	Regen->Period = FScalableFloat(0.5f);
	// Without this the first execution would come at once, at time 0, and there would be four.
	Regen->bExecutePeriodicEffectOnApplication = false;
	Regen->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(5.f)));
	std::vector<double> Executions;
	Component->OnPeriodicGameplayEffectExecuteDelegateOnSelf.AddLambda(
		[this, &Executions](UAbilitySystemComponent*, const FGameplayEffectSpec&, FActiveGameplayEffectHandle) { Executions.push_back(Now()); });

	const FActiveGameplayEffectHandle Handle = Apply(Regen);
	// With a period set, the +5 is executed on the base each time instead of sitting on top of it,
	// so nothing shows before 0.5 s.
	EXPECT_FLOAT_EQ(Health(), 100.f) << "a periodic effect adds no modifier of its own";
	TickUntil(2.0);
	ASSERT_EQ(Executions.size(), 3u);
	EXPECT_NEAR(Executions[0], 0.5, 1e-4);
	EXPECT_NEAR(Executions[1], 1.0, 1e-4);
	EXPECT_NEAR(Executions[2], 1.5, 1e-4);
	// Three executions of +5 make 115, and they stay in the base after the effect has ended.
	EXPECT_FLOAT_EQ(HealthBase(), 115.f);
	EXPECT_EQ(Component->GetActiveGameplayEffect(Handle), nullptr);

	// The listener stays bound and goes on recording, so the old times are dropped before the next
	// effect.
	Executions.clear();
	UGameplayEffect* Poison = NewEffect(EGameplayEffectDurationType::Infinite);
	Poison->Period = FScalableFloat(0.5f);
	Poison->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(-1.f)));
	const double AppliedAt = Now();
	Apply(Poison);
	// One frame spans two periods, and both must still be executed rather than merged into one.
	World.Tick(1.0f);
	EXPECT_EQ(Executions.size(), 3u) << "on application, then twice in one long frame";
	EXPECT_NEAR(Executions[0], AppliedAt, 1e-6);
	// Three executions of -1 take the base from 115 to 112.
	EXPECT_FLOAT_EQ(HealthBase(), 112.f);
}

TEST_F(GameplayEffects, StacksShareOneHandleAndOneOfThreeCanBeRemoved)
{
	UGameplayEffect* Bleed = NewEffect(EGameplayEffectDurationType::Infinite);
	// Further applications join the effect already on the target instead of adding one beside it,
	// which is why they return the first handle.
	Bleed->StackingType = EGameplayEffectStackingType::AggregateByTarget;
	Bleed->StackLimitCount = 3;
	Bleed->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(-10.f)));
	Bleed->Modifiers.Add(Modifier(UEffectTestAttributes::GetSpeedAttribute(), EGameplayModOp::Multiplicitive, FScalableFloat(0.9f)));

	const FActiveGameplayEffectHandle First = Apply(Bleed);
	std::vector<std::pair<int32, int32>> StackChanges;
	// The event set belongs to an active handle, so it can be bound only after the first
	// application. The record therefore starts with the change from 1 to 2.
	Component->GetActiveEffectEventSet(First)->OnStackChanged.AddLambda(
		[&StackChanges](FActiveGameplayEffectHandle, int32 NewCount, int32 OldCount) { StackChanges.emplace_back(NewCount, OldCount); });
	EXPECT_EQ(Apply(Bleed), First);
	EXPECT_EQ(Apply(Bleed), First);
	EXPECT_EQ(Apply(Bleed), First) << "the fourth stays at the limit";
	EXPECT_EQ(Component->GetNumActiveGameplayEffects(), 1);
	EXPECT_EQ(Component->GetCurrentStackCount(First), 3);
	// Each stack takes its 10, so 100 - 3 x 10 = 70.
	EXPECT_FLOAT_EQ(Health(), 70.f);
	// Stacks add their distance from 1 instead of multiplying: 0.7 and a speed of 420, not 0.9
	// cubed, 0.729.
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetSpeedAttribute()), 600.f * 0.7f) << "1 + 3 x (0.9 - 1)";

	EXPECT_TRUE(Component->RemoveActiveGameplayEffect(First, 1));
	EXPECT_EQ(Component->GetCurrentStackCount(First), 2);
	EXPECT_FLOAT_EQ(Health(), 80.f);
	// Pairs are new count, then old. The fourth application changed no count and so left no entry.
	EXPECT_EQ(StackChanges, (std::vector<std::pair<int32, int32>>{{2, 1}, {3, 2}, {2, 3}}));
	// This count sums stacks, so the single active effect gives 2.
	EXPECT_EQ(Component->GetGameplayEffectCount(UGameplayEffect::StaticClass()), 2);

	EXPECT_TRUE(Component->RemoveActiveGameplayEffect(First, 5)) << "more stacks than it has removes it";
	EXPECT_EQ(Component->GetActiveGameplayEffect(First), nullptr);
	EXPECT_FLOAT_EQ(Health(), 100.f);
	// Nothing is left under the handle, so the call reports failure.
	EXPECT_FALSE(Component->RemoveActiveGameplayEffect(First));
}

TEST_F(GameplayEffects, EventsComeInOrderWithTheirHandles)
{
	// A second pawn as source keeps the source's events apart from the target's. It needs no
	// attribute set, as the effects here change only the target.
	AEffectTestPawn* Attacker = World->SpawnActor<AEffectTestPawn>();
	UAbilitySystemComponent* Source = Attacker->AbilitySystem;
	const FGameplayTag Marked = Tag(TEXT("Test.Status.Marked"));
	UGameplayEffect* Mark = NewEffect(EGameplayEffectDurationType::Infinite);
	Mark->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(1.f)));
	EffectTest::GrantTag(Mark, Marked);
	UGameplayEffect* Poke = NewEffect(EGameplayEffectDurationType::Instant);

	std::vector<FString> Events;
	// Builds a listener that logs its label and the handle's number. The label is a pointer to a
	// literal, so it may be copied into the lambda; Events is held by reference.
	auto Record = [&Events](const TCHAR* Name) {
		return [&Events, Name](UAbilitySystemComponent*, const FGameplayEffectSpec&, FActiveGameplayEffectHandle Handle) {
			Events.push_back(FString::Printf(TEXT("%s %d"), Name, Handle.Handle));
		};
	};
	Component->OnActiveGameplayEffectAddedDelegateToSelf.AddLambda(Record(TEXT("added")));
	Component->OnGameplayEffectAppliedDelegateToSelf.AddLambda(Record(TEXT("applied-to-self")));
	Source->OnGameplayEffectAppliedDelegateToTarget.AddLambda(Record(TEXT("applied-to-target")));
	// The listeners on the components are bound before anything is applied, so the first tag and
	// Health changes are in the log.
	Component->RegisterGameplayTagEvent(Marked).AddLambda(
		[&Events](const FGameplayTag, int32 Count) { Events.push_back(FString::Printf(TEXT("tag %d"), Count)); });
	Component->GetGameplayAttributeValueChangeDelegate(UEffectTestAttributes::GetHealthAttribute()).AddLambda([&Events](const FOnAttributeChangeData& Change) {
		Events.push_back(FString::Printf(TEXT("health %g -> %g"), double(Change.OldValue), double(Change.NewValue)));
	});
	Component->OnAnyGameplayEffectRemovedDelegate.AddLambda(
		[&Events](const FActiveGameplayEffect& Effect) { Events.push_back(FString::Printf(TEXT("removed %d"), Effect.Handle.Handle)); });

	const FActiveGameplayEffectHandle Handle = Source->ApplyGameplayEffectToTarget(Mark, Component);
	ASSERT_TRUE(Handle.IsValid());
	// A listener for one handle can be bound only once that handle exists, so it records the
	// removal but nothing of the application.
	Component->GetActiveEffectEventSet(Handle)->OnEffectRemoved.AddLambda([&Events](const FGameplayEffectRemovalInfo& Info) {
		Events.push_back(FString::Printf(TEXT("handle's removal %s"), Info.bPrematureRemoval ? TEXT("premature") : TEXT("expired")));
	});
	// An instant effect leaves nothing active: it is logged as applied on both sides with handle
	// -1, and without an added event.
	Source->ApplyGameplayEffectToTarget(Poke, Component);
	Component->RemoveActiveGameplayEffect(Handle);

	const int32 H = Handle.Handle;
	// Tag and Health have already changed when the added event comes, so its listeners see the
	// final state. The target side of an application is told before the self side. Removal also
	// changes the tag and Health first, then tells the handle's own listeners and last those of
	// the whole component.
	EXPECT_EQ(Events, (std::vector<FString>{
						  TEXT("tag 1"),
						  TEXT("health 100 -> 101"),
						  FString::Printf(TEXT("added %d"), H),
						  FString::Printf(TEXT("applied-to-target %d"), H),
						  FString::Printf(TEXT("applied-to-self %d"), H),
						  TEXT("applied-to-target -1"),
						  TEXT("applied-to-self -1"),
						  TEXT("tag 0"),
						  TEXT("health 101 -> 100"),
						  TEXT("handle's removal premature"),
						  FString::Printf(TEXT("removed %d"), H),
					  }));
}

TEST_F(GameplayEffects, RemovalDuringAWalkWaitsForTheWalkToEnd)
{
	// The shield has a duration so that the component ends it during a tick, inside its own walk
	// over the effects.
	UGameplayEffect* Shield = NewEffect(EGameplayEffectDurationType::HasDuration, 1.f);
	Shield->Modifiers.Add(Modifier(UEffectTestAttributes::GetArmorAttribute(), EGameplayModOp::Additive, FScalableFloat(5.f)));
	UGameplayEffect* Charm = NewEffect(EGameplayEffectDurationType::Infinite);
	Charm->Modifiers.Add(Modifier(UEffectTestAttributes::GetArmorAttribute(), EGameplayModOp::Additive, FScalableFloat(1.f)));
	const FActiveGameplayEffectHandle ShieldHandle = Apply(Shield);
	const FActiveGameplayEffectHandle CharmHandle = Apply(Charm);

	// When the shield expires (inside the component's walk of its effects) the charm is removed and a new
	// effect applied; both wait for the walk, neither is lost.
	FActiveGameplayEffectHandle Replacement;
	Component->OnAnyGameplayEffectRemovedDelegate.AddLambda([&](const FActiveGameplayEffect& Effect) {
		// The delegate fires for each removed effect, the charm included. Without this test the
		// charm's removal would run the body again.
		if (Effect.Handle == ShieldHandle)
		{
			EXPECT_TRUE(Component->GetActiveGameplayEffectsContainer().IsLocked());
			EXPECT_TRUE(Component->RemoveActiveGameplayEffect(CharmHandle));
			EXPECT_EQ(Component->GetActiveGameplayEffect(CharmHandle), nullptr) << "pending removal reads as gone";
			EXPECT_FALSE(Component->RemoveActiveGameplayEffect(CharmHandle)) << "and cannot be removed twice";
			// An effect added during the walk can be looked up by its handle at once, though it
			// joins the list only later.
			Replacement = Apply(Charm);
			EXPECT_NE(Component->GetActiveGameplayEffect(Replacement), nullptr);
		}
	});
	// The clock stops near 1.1, after the shield's end at 1.0 and after the walk has finished.
	TickUntil(1.05);
	EXPECT_FALSE(Component->GetActiveGameplayEffectsContainer().IsLocked());
	EXPECT_EQ(Component->GetNumActiveGameplayEffects(), 1);
	// This is the container's own list, so an entry still waiting to be taken out would show here.
	EXPECT_EQ(Component->GetActiveGameplayEffectsContainer().GetAllEffects().Num(), 1) << "the pending ones were taken out";
	EXPECT_NE(Component->GetActiveGameplayEffect(Replacement), nullptr);
	// Shield and first charm are gone and the replacement counts once: 10 + 1 = 11.
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetArmorAttribute()), 11.f);
}

TEST_F(GameplayEffects, TagRequirementsGateApplicationInhibitAndRemove)
{
	const FGameplayTag Wet = Tag(TEXT("Test.Status.Wet"));
	const FGameplayTag Frozen = Tag(TEXT("Test.Status.Frozen"));
	const FGameplayTag Immune = Tag(TEXT("Test.Status.Immune"));
	const FGameplayTag Chilled = Tag(TEXT("Test.Status.Chilled"));
	UGameplayEffect* Chill = NewEffect(EGameplayEffectDurationType::Infinite);
	Chill->Modifiers.Add(Modifier(UEffectTestAttributes::GetSpeedAttribute(), EGameplayModOp::Additive, FScalableFloat(-100.f)));
	EffectTest::GrantTag(Chill, Chilled);
	// Three separate gates: Immune refuses the application, a missing Wet switches the effect off
	// while it stays active, and Frozen ends it for good.
	auto& Requirements = Chill->FindOrAddComponent<UTargetTagRequirementsGameplayEffectComponent>(FName(TEXT("TargetTagsRequirements")));
	Requirements.ApplicationTagRequirements.IgnoreTags.AddTag(Immune);
	Requirements.OngoingTagRequirements.RequireTags.AddTag(Wet);
	Requirements.RemovalTagRequirements.RequireTags.AddTag(Frozen);
	const FGameplayAttribute Speed = UEffectTestAttributes::GetSpeedAttribute();

	Component->AddLooseGameplayTag(Immune);
	EXPECT_FALSE(Apply(Chill).IsValid()) << "application requirements refuse it";
	// Immune has to go before the next attempt, or that one would be refused as well.
	Component->RemoveLooseGameplayTag(Immune);

	const FActiveGameplayEffectHandle Handle = Apply(Chill);
	ASSERT_TRUE(Handle.IsValid());
	// An inhibited effect keeps its handle but gives neither its modifier nor its granted tag, as
	// the next two checks show.
	EXPECT_TRUE(Component->GetActiveGameplayEffect(Handle)->bIsInhibited) << "not wet: inhibited from the start";
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 600.f);
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Chilled));

	// No new application is needed; the tag change alone switches the effect on, and speed becomes
	// 600 - 100 = 500.
	Component->AddLooseGameplayTag(Wet);
	EXPECT_FALSE(Component->GetActiveGameplayEffect(Handle)->bIsInhibited);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 500.f);
	EXPECT_TRUE(Component->HasMatchingGameplayTag(Chilled));

	Component->RemoveLooseGameplayTag(Wet);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 600.f);
	// Wet is put back first, so the effect is working when Frozen arrives and its removal has a
	// modifier and a tag to undo.
	Component->AddLooseGameplayTag(Wet);
	Component->AddLooseGameplayTag(Frozen);
	EXPECT_EQ(Component->GetActiveGameplayEffect(Handle), nullptr) << "removal requirements met";
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 600.f);
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Chilled));
}

TEST_F(GameplayEffects, ModifierTagRequirementsFollowTheTargetsTags)
{
	const FGameplayTag Enraged = Tag(TEXT("Test.Status.Enraged"));
	UGameplayEffect* Fury = NewEffect(EGameplayEffectDurationType::Infinite);
	FGameplayModifierInfo WhileEnraged = Modifier(UEffectTestAttributes::GetSpeedAttribute(), EGameplayModOp::Additive, FScalableFloat(50.f));
	// The requirement sits on this one modifier and not on the effect. The effect stays active
	// throughout and only the +50 comes and goes.
	WhileEnraged.TargetTags.RequireTags.AddTag(Enraged);
	Fury->Modifiers.Add(WhileEnraged);
	const FActiveGameplayEffectHandle Handle = Apply(Fury);
	const FGameplayAttribute Speed = UEffectTestAttributes::GetSpeedAttribute();
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 600.f);
	// The handle is valid and its modifier exists, but an unqualified modifier adds nothing to the
	// value.
	EXPECT_FLOAT_EQ(Component->GetGameplayEffectContribution(Handle, Speed), 0.f);
	Component->AddLooseGameplayTag(Enraged);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 650.f);
	EXPECT_FLOAT_EQ(Component->GetGameplayEffectContribution(Handle, Speed), 50.f);
}

TEST_F(GameplayEffects, QueriesSelectByTagsClassAndAttribute)
{
	const FGameplayTag Burning = Tag(TEXT("Test.Status.Burning"));
	const FGameplayTag Fire = Tag(TEXT("Test.Element.Fire"));
	UGameplayEffect* Burn = NewEffect(EGameplayEffectDurationType::HasDuration, 3.f);
	// Burning is granted to the target, while Fire, added below, describes the effect itself. The
	// owning-tag query has to find the first and the effect-tag query the second.
	EffectTest::GrantTag(Burn, Burning);
	auto& AssetTags = Burn->FindOrAddComponent<UAssetTagsGameplayEffectComponent>(FName(TEXT("TagsThisEffectHas")));
	FInheritedTagContainer Changes;
	Changes.AddTag(Fire);
	AssetTags.SetAndApplyAssetTagChanges(Changes);
	Burn->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(-1.f)));
	// Without tags or modifiers it matches none of the narrower queries, so only the empty one
	// returns it.
	UGameplayEffect* Other = NewEffect(EGameplayEffectDurationType::Infinite);

	const FActiveGameplayEffectHandle BurnHandle = Apply(Burn);
	Apply(Other);
	EXPECT_EQ(Component->GetActiveEffects(FGameplayEffectQuery::MakeQuery_MatchAnyOwningTags(FGameplayTagContainer(Burning))),
		TArray<FActiveGameplayEffectHandle>({BurnHandle}));
	EXPECT_EQ(Component->GetActiveEffects(FGameplayEffectQuery::MakeQuery_MatchAnyEffectTags(FGameplayTagContainer(Fire))),
		TArray<FActiveGameplayEffectHandle>({BurnHandle}));
	FGameplayEffectQuery ByAttribute;
	ByAttribute.ModifyingAttribute = UEffectTestAttributes::GetHealthAttribute();
	EXPECT_EQ(Component->GetActiveEffects(ByAttribute), TArray<FActiveGameplayEffectHandle>({BurnHandle}));
	EXPECT_EQ(Component->GetActiveEffects(FGameplayEffectQuery()).Num(), 2) << "an empty query matches every effect";
	World.Tick(1.f);
	// The times are compared exactly, which works because 3, 1 and 3 - 1 have no rounding in a
	// float.
	EXPECT_EQ(Component->GetActiveEffectsTimeRemaining(ByAttribute), TArray<float>({2.f}));
	EXPECT_EQ(Component->GetActiveEffectsDuration(ByAttribute), TArray<float>({3.f}));
	// Returns how many effects were removed. The untagged one stays.
	EXPECT_EQ(Component->RemoveActiveEffectsWithGrantedTags(FGameplayTagContainer(Burning)), 1);
	EXPECT_EQ(Component->GetNumActiveGameplayEffects(), 1);
}

TEST_F(GameplayEffects, InheritedTagContainersCombineParentAddedAndRemoved)
{
	const FGameplayTag A = Tag(TEXT("Test.Inherit.A"));
	const FGameplayTag B = Tag(TEXT("Test.Inherit.B"));
	const FGameplayTag C = Tag(TEXT("Test.Inherit.C"));
	FInheritedTagContainer Parent;
	Parent.AddTag(A);
	Parent.AddTag(B);
	FInheritedTagContainer Child;
	Child.AddTag(C);
	// The child never added B itself; removing it blocks the B that comes from the parent.
	Child.RemoveTag(B);
	// The parent's tags enter the combined set here: A and B from the parent, C added, B removed,
	// which leaves A and C.
	Child.UpdateInheritedTagProperties(&Parent);
	EXPECT_TRUE(Child.CombinedTags.HasTagExact(A));
	EXPECT_FALSE(Child.CombinedTags.HasTagExact(B));
	EXPECT_TRUE(Child.CombinedTags.HasTagExact(C));
	// The same tag is added and then removed on the child. The later call wins, and it also takes
	// B out of the added list.
	Child.AddTag(B);
	Child.RemoveTag(B);
	EXPECT_FALSE(Child.CombinedTags.HasTagExact(B)) << "added then removed ends removed";
	EXPECT_FALSE(Child.Added.HasTagExact(B));
}

TEST_F(GameplayEffects, AttributeReflectionFindsInheritedAttributesIgnoringCase)
{
	TArray<FGameplayAttribute> Attributes;
	UAttributeSet::GetAttributesFromSetClass(UEffectTestMoreAttributes::StaticClass(), Attributes);
	TArray<FString> Names;
	for (const FGameplayAttribute& Attribute : Attributes)
	{
		Names.Add(Attribute.GetName());
	}
	// Inherited attributes come before the class's own, each in declaration order. NotAnAttribute
	// is a registered property too, but a plain float, so it is left out.
	EXPECT_EQ(Names, TArray<FString>({TEXT("Health"), TEXT("Armor"), TEXT("Speed"), TEXT("Mana")}));
	// A lookup through the derived class gives the same attribute as the base class's accessor, so
	// the two can be compared and used alike.
	EXPECT_EQ(UAttributeSet::FindAttributeByName(UEffectTestMoreAttributes::StaticClass(), TEXT("hEALTH")), UEffectTestAttributes::GetHealthAttribute());
	EXPECT_EQ(UEffectTestAttributes::GetHealthAttribute().GetAttributeSetClass(), UEffectTestAttributes::StaticClass()) << "the declaring class";
	EXPECT_FALSE(UAttributeSet::FindAttributeByName(UEffectTestMoreAttributes::StaticClass(), TEXT("NotAnAttribute")).IsValid());
	// The search goes up to parent classes and never down, so the base class does not know Mana.
	EXPECT_FALSE(UAttributeSet::FindAttributeByName(UEffectTestAttributes::StaticClass(), TEXT("Mana")).IsValid());

	FString Error;
	// The text is a class name, a dot and an attribute name. The class may be written with or
	// without its leading U, as this line and the next show.
	EXPECT_EQ(FGameplayAttribute::FromString(TEXT("EffectTestMoreAttributes.Mana"), &Error), UEffectTestMoreAttributes::GetManaAttribute());
	EXPECT_EQ(FGameplayAttribute::FromString(TEXT("UEffectTestAttributes.Health")), UEffectTestAttributes::GetHealthAttribute());
	EXPECT_FALSE(FGameplayAttribute::FromString(TEXT("EffectTestAttributes.Stamina"), &Error).IsValid());
	EXPECT_NE(Error.Find(TEXT("has no attribute 'Stamina'")), INDEX_NONE) << *Error;
	// Actor is a class but not an attribute set, so this fails at the class part, with another
	// message than an unknown attribute gets.
	EXPECT_FALSE(FGameplayAttribute::FromString(TEXT("Actor.Health"), &Error).IsValid());
	EXPECT_NE(Error.Find(TEXT("no attribute set class")), INDEX_NONE) << *Error;
}

TEST_F(GameplayEffects, BaseValueOperationsAndResetKeepModifiersAndTellListeners)
{
	UGameplayEffect* Bonus = NewEffect(EGameplayEffectDurationType::Infinite);
	Bonus->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(20.f)));
	Apply(Bonus);
	std::vector<std::pair<float, float>> Changes;
	// Bound after the bonus is applied, so the step from 100 to 120 is not recorded and the first
	// entry starts at 120.
	Component->GetGameplayAttributeValueChangeDelegate(UEffectTestAttributes::GetHealthAttribute()).AddLambda(
		[&Changes](const FOnAttributeChangeData& Change) { Changes.emplace_back(Change.OldValue, Change.NewValue); });

	Component->ApplyModToAttribute(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, -10.f);
	EXPECT_FLOAT_EQ(HealthBase(), 90.f);
	EXPECT_FLOAT_EQ(Health(), 110.f) << "the modifier stays on top of the new base";
	// The override replaces the base only. The bonus stays on top, so Health reads 50 + 20 = 70.
	Component->ApplyModToAttribute(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Override, 50.f);
	EXPECT_FLOAT_EQ(HealthBase(), 50.f);
	EXPECT_EQ(Component->GetNumActiveGameplayEffects(), 1) << "no effect was made";
	// The direct operations pass through the set's execute hooks as an instant effect does, each
	// with the magnitude it was given.
	EXPECT_EQ(Set->Hooks, (std::vector<FString>{TEXT("pre Health -10"), TEXT("post Health"), TEXT("pre Health 50"), TEXT("post Health")}));

	// The accessor sets the base as well, so the value is 40 + 20 = 60.
	Set->SetHealth(40.f);
	EXPECT_FLOAT_EQ(Health(), 60.f);
	// The base goes back to the class default of 100 while the active bonus stays, which makes
	// 120.
	Set->ResetAttributesToClassDefaults();
	EXPECT_FLOAT_EQ(HealthBase(), 100.f);
	EXPECT_FLOAT_EQ(Health(), 120.f);
	EXPECT_EQ(Changes, (std::vector<std::pair<float, float>>{{120.f, 110.f}, {110.f, 70.f}, {70.f, 60.f}, {60.f, 120.f}}));

	// Starts as true, so the false below can only have been written by the call.
	bool bFound = true;
	EXPECT_FLOAT_EQ(Component->GetGameplayAttributeValue(UEffectTestMoreAttributes::GetManaAttribute(), bFound), 0.f);
	EXPECT_FALSE(bFound) << "no spawned set has Mana";
}

// The aggregator of an attribute announces itself to its set, which may give it an evaluation rule.
class UEffectTestBestOnlyAttributes : public UAttributeSet
{
	KCLASS(UEffectTestBestOnlyAttributes, UAttributeSet, KPROPERTY(Power))

public:
	ATTRIBUTE_ACCESSORS(UEffectTestBestOnlyAttributes, Power)
	FGameplayAttributeData Power;
	// Mutable, as the hook that counts is a const method.
	mutable int32 AggregatorsCreated = 0;
	void OnAttributeAggregatorCreated(const FGameplayAttribute& Attribute, FAggregator* NewAggregator) const override
	{
		++AggregatorsCreated;
		// The rule is given when the aggregator is created, so it is in force from the first
		// evaluation.
		NewAggregator->SetEvaluationMetaData(&KeepOnlyTheLargestMetaData);
	}
};

TEST_F(GameplayEffects, ASetsAggregatorRuleDecidesWhichEffectCountsAndContributions)
{
	auto* Best = Pawn->AddAttributes<UEffectTestBestOnlyAttributes>();
	std::vector<FActiveGameplayEffectHandle> Handles;
	// Two equal maxima put the tie rule to the test: of 5, 12 and 12 only the first 12 may count.
	for (float Magnitude : {5.f, 12.f, 12.f})
	{
		UGameplayEffect* Buff = NewEffect(EGameplayEffectDurationType::Infinite);
		Buff->Modifiers.Add(Modifier(UEffectTestBestOnlyAttributes::GetPowerAttribute(), EGameplayModOp::Additive, FScalableFloat(Magnitude)));
		Handles.push_back(Apply(Buff));
	}
	const FGameplayAttribute Power = UEffectTestBestOnlyAttributes::GetPowerAttribute();
	EXPECT_EQ(Best->AggregatorsCreated, 1) << "one aggregator per component and attribute";
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Power), 12.f);
	EXPECT_FLOAT_EQ(Component->GetGameplayEffectContribution(Handles[0], Power), 0.f);
	EXPECT_FLOAT_EQ(Component->GetGameplayEffectContribution(Handles[1], Power), 12.f) << "the first of the tie counts";
	// With this one ignored the first 12 still counts, so the value is the same with and without
	// it: 12 - 12 = 0.
	EXPECT_FLOAT_EQ(Component->GetGameplayEffectContribution(Handles[2], Power), 0.f);
	const FActiveGameplayEffect* Second = Component->GetActiveGameplayEffect(Handles[1]);
	ASSERT_NE(Second, nullptr);
	ASSERT_NE(Second->Spec.GetModifiedAttribute(Power), nullptr);
	// The spec keeps its own total for each attribute it modifies, here the effect's single +12.
	EXPECT_FLOAT_EQ(Second->Spec.GetModifiedAttribute(Power)->TotalMagnitude, 12.f);
	// A removed modifier is no longer among the candidates, unlike one that is only ignored, so
	// the next 12 becomes the largest and counts.
	Component->RemoveActiveGameplayEffect(Handles[1]);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Power), 12.f) << "the other 12 takes over";
	EXPECT_FLOAT_EQ(Component->GetGameplayEffectContribution(Handles[2], Power), 12.f);
}

TEST_F(GameplayEffects, AwayFromTheAuthorityNothingIsAppliedOrRemoved)
{
	UGameplayEffect* Bonus = NewEffect(EGameplayEffectDurationType::Infinite);
	Bonus->Modifiers.Add(Modifier(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive, FScalableFloat(20.f)));
	const FActiveGameplayEffectHandle Handle = Apply(Bonus);
	// Gives up the authority on the pawn in place, with one effect already active, so applying and
	// removing can both be tried without a network.
	Pawn->SetRole(ROLE_SimulatedProxy);
	EXPECT_FALSE(Apply(Bonus).IsValid());
	EXPECT_FALSE(Component->RemoveActiveGameplayEffect(Handle));
	EXPECT_EQ(Component->GetNumActiveGameplayEffects(), 1);
	// With the authority back the same handle works again, which shows that the refused removal
	// left the effect whole.
	Pawn->SetRole(ROLE_Authority);
	EXPECT_TRUE(Component->RemoveActiveGameplayEffect(Handle));
}
