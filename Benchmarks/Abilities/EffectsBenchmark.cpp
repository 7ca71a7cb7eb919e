// Active effects and attribute aggregators against plain arrays doing the same arithmetic.
//
// 200 ability system components, each with an attribute set of four attributes and 20 active infinite
// effects of four modifiers (add, multiply, add, divide: one per attribute). Every frame a few effects
// (Churn) are removed and as many applied, on components picked by a fixed random stream, and then every
// attribute of every component is evaluated again. The reference keeps, per component and attribute, a
// plain array of (handle, operation, magnitude) and recomputes each value with the same formula.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 for a fair ratio.
// Every modifier here is free of tag requirements, so the aggregators answer re-evaluations from their
// kept results; what remains is finding each aggregator, the churn's effect spec copies and the list moves.
#include "Core/Math/RandomStream.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "Object/UObject/Package.h"
#include "TestSupport/TestWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
	constexpr int32 NumComponents = 200;
	constexpr int32 EffectsPerComponent = 20;
	constexpr int32 NumAttributes = 4;
	// One iteration makes 8 removals and 8 applications, so it touches at most 8 of the 4000
	// active effects (200 x 20).
	constexpr int32 Churn = 8;
	// The index into this array is also the attribute index: A is added to, B multiplied, C added
	// to and D divided. The order here, the table in Attribute and NumAttributes have to change
	// together.
	constexpr EGameplayModOp Ops[NumAttributes] = {EGameplayModOp::Additive, EGameplayModOp::Multiplicitive, EGameplayModOp::Additive,
		EGameplayModOp::Division};
}

class UBenchEffectAttributes : public UAttributeSet
{
	KCLASS(UBenchEffectAttributes, UAttributeSet, KPROPERTY(A), KPROPERTY(B), KPROPERTY(C), KPROPERTY(D))

public:
	// The base values match FPlainComponent::Base, so both sides start their arithmetic from 100.
	UBenchEffectAttributes() : A(100.f), B(100.f), C(100.f), D(100.f) {}
	FGameplayAttributeData A;
	FGameplayAttributeData B;
	FGameplayAttributeData C;
	FGameplayAttributeData D;
};

namespace
{
	const FGameplayAttribute& Attribute(int32 Index)
	{
		// The name lookups run once, on the first call, which MakeDefinitions makes before any
		// timing starts. Later calls only index the table, and Index is not checked: it must be 0
		// to NumAttributes - 1.
		static const FGameplayAttribute Attributes[NumAttributes] = {
			UAttributeSet::FindAttributeByName(UBenchEffectAttributes::StaticClass(), TEXT("A")),
			UAttributeSet::FindAttributeByName(UBenchEffectAttributes::StaticClass(), TEXT("B")),
			UAttributeSet::FindAttributeByName(UBenchEffectAttributes::StaticClass(), TEXT("C")),
			UAttributeSet::FindAttributeByName(UBenchEffectAttributes::StaticClass(), TEXT("D")),
		};
		return Attributes[Index];
	}

	float MagnitudeFor(int32 Op, int32 Variant)
	{
		// Factors stay between 1.00 and 1.06, and additions between -3 and 7. Variant 15 gives
		// 1.01 (15 % 7 = 1) for a factor and 1 (15 % 11 = 4, less 3) for an addition.
		return (Ops[Op] == EGameplayModOp::Multiplicitive || Ops[Op] == EGameplayModOp::Division) ? 1.f + 0.01f * float(Variant % 7)
																								   : float(Variant % 11) - 3.f;
	}

	// A handful of effect definitions that differ in their magnitudes.
	std::vector<UGameplayEffect*> MakeDefinitions()
	{
		std::vector<UGameplayEffect*> Definitions;
		// The 16 is repeated in the "% 16" and RandRange(0, 15) of both benchmarks, which must
		// follow if the number of variants changes.
		for (int32 Variant = 0; Variant < 16; ++Variant)
		{
			UGameplayEffect* Effect = NewObject<UGameplayEffect>(GetTransientPackage());
			// The vector holds plain pointers that the garbage collector does not see, so rooting
			// is what keeps the definitions alive.
			Effect->AddToRoot();
			Effect->DurationPolicy = EGameplayEffectDurationType::Infinite;
			for (int32 Op = 0; Op < NumAttributes; ++Op)
			{
				FGameplayModifierInfo Info;
				Info.Attribute = Attribute(Op);
				Info.ModifierOp = Ops[Op];
				Info.ModifierMagnitude = FScalableFloat(MagnitudeFor(Op, Variant));
				Effect->Modifiers.Add(Info);
			}
			Definitions.push_back(Effect);
		}
		return Definitions;
	}

	void BM_EffectsAndAggregators(benchmark::State& State)
	{
		FTestWorld World;
		// Static, because the library may call this function several times while it settles on an
		// iteration count; the rooted definitions are then made only once.
		static const std::vector<UGameplayEffect*> Definitions = MakeDefinitions();
		std::vector<UAbilitySystemComponent*> Components;
		// Handles[component][slot] names the effect now in that slot. Churn replaces the handle in
		// place, so each component keeps 20 slots.
		std::vector<std::vector<FActiveGameplayEffectHandle>> Handles(NumComponents);
		for (int32 Index = 0; Index < NumComponents; ++Index)
		{
			AActor* Actor = World->SpawnActor<AActor>();
			UAbilitySystemComponent* Component = NewObject<UAbilitySystemComponent>(Actor);
			Component->RegisterComponent();
			Component->AddSpawnedAttribute(NewObject<UBenchEffectAttributes>(Actor));
			for (int32 Effect = 0; Effect < EffectsPerComponent; ++Effect)
			{
				// Neighbouring components start at different definitions: component 5 takes
				// definition 1 for effect 12 (17 % 16). With 20 effects and 16 definitions, four
				// definitions occur twice on each component.
				Handles[size_t(Index)].push_back(Component->ApplyGameplayEffectToSelf(Definitions[size_t((Index + Effect) % 16)], 1.f,
					Component->MakeEffectContext()));
			}
			Components.push_back(Component);
		}
		// BM_PlainArrays uses the same seed and draws in the same order (component, slot,
		// definition), so both sides see the same churn. An extra draw on one side would make them
		// diverge.
		FRandomStream Random(7);
		float Sink = 0.f;
		for (auto _ : State)
		{
			for (int32 Step = 0; Step < Churn; ++Step)
			{
				const int32 Index = Random.RandRange(0, NumComponents - 1);
				const int32 Slot = Random.RandRange(0, EffectsPerComponent - 1);
				UAbilitySystemComponent* Component = Components[size_t(Index)];
				// The removal comes first because the next statement overwrites the handle by
				// which this effect is found.
				Component->RemoveActiveGameplayEffect(Handles[size_t(Index)][size_t(Slot)]);
				Handles[size_t(Index)][size_t(Slot)] = Component->ApplyGameplayEffectToSelf(Definitions[size_t(Random.RandRange(0, 15))], 1.f,
					Component->MakeEffectContext());
			}
			for (UAbilitySystemComponent* Component : Components)
			{
				// Gathered once per component and shared by the evaluations of its four
				// attributes.
				FAggregatorEvaluateParameters Parameters;
				Component->GetAggregatorEvaluateParameters(Parameters);
				for (int32 Op = 0; Op < NumAttributes; ++Op)
				{
					// The result is used without a null check. It relies on each definition
					// modifying all four attributes and on every removal being followed by an
					// application.
					const FAggregator* Aggregator = Component->GetActiveGameplayEffectsContainer().FindAttributeAggregator(Attribute(Op));
					Sink += Aggregator->Evaluate(Parameters);
				}
			}
			benchmark::DoNotOptimize(Sink);
		}
		// Items are attribute evaluations, 800 per iteration; the churn is part of the time but
		// not of the count.
		State.SetItemsProcessed(State.iterations() * NumComponents * NumAttributes);
	}

	// The same values over plain arrays.
	struct FPlainMod
	{
		// One effect puts the same handle into all four Mods lists, which is how PlainRemove finds
		// its entries.
		int32 Handle;
		float Magnitude;
	};
	struct FPlainComponent
	{
		float Base[NumAttributes] = {100.f, 100.f, 100.f, 100.f};
		float Current[NumAttributes] = {};
		std::vector<FPlainMod> Mods[NumAttributes];
	};

	// Factors are summed by their distance from 1, not multiplied together: 1.02 and 1.03 on
	// attribute B give Mul = 1.05, so a base of 100 becomes 105. On D the same two give 100 /
	// 1.05, about 95.24.
	float PlainEvaluate(const FPlainComponent& Component, int32 Op)
	{
		float Add = 0.f;
		float Mul = 1.f;
		float Div = 1.f;
		for (const FPlainMod& Mod : Component.Mods[Op])
		{
			switch (Ops[Op])
			{
			case EGameplayModOp::Additive: Add += Mod.Magnitude; break;
			case EGameplayModOp::Multiplicitive: Mul += Mod.Magnitude - 1.f; break;
			case EGameplayModOp::Division: Div += Mod.Magnitude - 1.f; break;
			default: break;
			}
		}
		// A divisor sum of zero counts as 1, so the division is always defined.
		return ((Component.Base[Op] + Add) * Mul) / (Div == 0.f ? 1.f : Div);
	}

	void PlainApply(FPlainComponent& Component, int32 Handle, int32 Variant)
	{
		for (int32 Op = 0; Op < NumAttributes; ++Op)
		{
			Component.Mods[Op].push_back({Handle, MagnitudeFor(Op, Variant)});
			Component.Current[Op] = PlainEvaluate(Component, Op);
		}
	}

	// A handle that is not in the lists removes nothing, and the values are still recomputed.
	void PlainRemove(FPlainComponent& Component, int32 Handle)
	{
		for (int32 Op = 0; Op < NumAttributes; ++Op)
		{
			std::vector<FPlainMod>& Mods = Component.Mods[Op];
			for (size_t Index = 0; Index < Mods.size(); ++Index)
			{
				if (Mods[Index].Handle == Handle)
				{
					// Erasing shifts the later entries down and keeps the order of application.
					// The loop can stop here since a handle occurs at most once per list.
					Mods.erase(Mods.begin() + std::ptrdiff_t(Index));
					break;
				}
			}
			Component.Current[Op] = PlainEvaluate(Component, Op);
		}
	}

	void BM_PlainArrays(benchmark::State& State)
	{
		std::vector<FPlainComponent> Components(NumComponents);
		std::vector<std::vector<int32>> Handles(NumComponents);
		// Handles only count up within a run, so a removed effect's number is not given out again.
		int32 NextHandle = 1;
		for (int32 Index = 0; Index < NumComponents; ++Index)
		{
			for (int32 Effect = 0; Effect < EffectsPerComponent; ++Effect)
			{
				PlainApply(Components[size_t(Index)], NextHandle, (Index + Effect) % 16);
				Handles[size_t(Index)].push_back(NextHandle++);
			}
		}
		FRandomStream Random(7);
		float Sink = 0.f;
		for (auto _ : State)
		{
			for (int32 Step = 0; Step < Churn; ++Step)
			{
				const int32 Index = Random.RandRange(0, NumComponents - 1);
				const int32 Slot = Random.RandRange(0, EffectsPerComponent - 1);
				FPlainComponent& Component = Components[size_t(Index)];
				PlainRemove(Component, Handles[size_t(Index)][size_t(Slot)]);
				// Stored before the increment in the next statement, so the slot and the modifiers
				// get the same number.
				Handles[size_t(Index)][size_t(Slot)] = NextHandle;
				PlainApply(Component, NextHandle++, Random.RandRange(0, 15));
			}
			for (FPlainComponent& Component : Components)
			{
				for (int32 Op = 0; Op < NumAttributes; ++Op)
				{
					// Nothing is kept between frames here: each iteration walks all 20 modifiers
					// of each attribute, 16000 in total, even on components that the churn did not
					// touch.
					Component.Current[Op] = PlainEvaluate(Component, Op);
					Sink += Component.Current[Op];
				}
			}
			benchmark::DoNotOptimize(Sink);
		}
		State.SetItemsProcessed(State.iterations() * NumComponents * NumAttributes);
	}
}

BENCHMARK(BM_EffectsAndAggregators)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArrays)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
