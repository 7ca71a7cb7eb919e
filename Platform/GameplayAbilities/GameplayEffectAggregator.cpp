/*
 * Turns stored modifiers into an attribute value and tells listeners when that value may have
 * moved. Adding, removing or changing the base clears the cached result first and broadcasts
 * afterwards; the next evaluation computes the value again. Qualification answers are written into
 * a mutable flag on each modifier, so even a const evaluation leaves state behind that a later one
 * overwrites. A custom qualification needs a full pass over the modifiers before any channel is
 * summed, while the plain rules are applied during the sums.
 */
#include "GameplayAbilities/GameplayEffectAggregator.h"

bool FAggregatorMod::TagRequirementsMet(const FAggregatorEvaluateParameters& Parameters) const
{
	static const FGameplayTagContainer Empty;
	const FGameplayTagRequirements& Source = TagData->SourceTagReqs;
	const FGameplayTagRequirements& Target = TagData->TargetTagReqs;
	// Source tags fall back to those captured with the modifier; the target side has no captured
	// copy, so a null container is tested as one without tags. TagData must not be null here,
	// which UpdateQualifies checks before calling.
	const bool bSourceMet = Source.IsEmpty() || Source.RequirementsMet(Parameters.SourceTags ? *Parameters.SourceTags : TagData->CapturedSourceTags);
	const bool bTargetMet = Target.IsEmpty() || Target.RequirementsMet(Parameters.TargetTags ? *Parameters.TargetTags : Empty);
	return bSourceMet && bTargetMet;
}

bool FAggregatorModChannel::IsEmpty() const
{
	for (const TArray<FAggregatorMod>& List : Mods)
	{
		if (!List.IsEmpty())
		{
			return false;
		}
	}
	return true;
}

namespace
{
	// Σ(magnitude − Bias) + Bias over the qualified modifiers (the neutral value of multiply and divide is
	// 1). With bQualify each modifier is qualified on the way (no custom qualification ran before).
	float SumBiased(const TArray<FAggregatorMod>& Mods, float Bias, const FAggregatorEvaluateParameters& Parameters, bool bQualify)
	{
		// Starting at Bias makes percentages add up instead of compounding: multipliers 1.5 and
		// 1.2 give 1 + 0.5 + 0.2 = 1.7, not 1.8. An empty list returns Bias, which changes nothing
		// in the channel formula.
		float Sum = Bias;
		if (bQualify && Parameters.IgnoreHandles.IsEmpty())
		{
			for (const FAggregatorMod& Mod : Mods)
			{
				// With no ignored handles, a modifier without tag requirements qualifies outright
				// and skips the full check. The comma is there because UpdateQualifies returns
				// nothing and leaves its answer in the flag.
				const bool bQualifies = !Mod.HasTagRequirements() || (Mod.UpdateQualifies(Parameters), Mod.Qualifies());
				Mod.SetExplicitQualifies(bQualifies);
				Sum += bQualifies ? Mod.EvaluatedMagnitude - Bias : 0.f;
			}
			return Sum;
		}
		for (const FAggregatorMod& Mod : Mods)
		{
			if (bQualify)
			{
				Mod.UpdateQualifies(Parameters);
			}
			if (Mod.Qualifies())
			{
				Sum += Mod.EvaluatedMagnitude - Bias;
			}
		}
		return Sum;
	}
}

float FAggregatorModChannel::EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters) const
{
	return EvaluateWithBase(InlineBaseValue, Parameters, false);
}

float FAggregatorModChannel::EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters, bool bQualify) const
{
	// The first qualified override in insertion order wins and drops both the incoming value and
	// this channel's other operations. Later channels still work on its magnitude.
	for (const FAggregatorMod& Mod : Mods[uint8(EGameplayModOp::Override)])
	{
		if (bQualify)
		{
			Mod.UpdateQualifies(Parameters);
		}
		if (Mod.Qualifies())
		{
			return Mod.EvaluatedMagnitude;
		}
	}
	const float Additive = SumBiased(Mods[uint8(EGameplayModOp::Additive)], 0.f, Parameters, bQualify);
	const float Multiplicitive = SumBiased(Mods[uint8(EGameplayModOp::Multiplicitive)], 1.f, Parameters, bQualify);
	float Division = SumBiased(Mods[uint8(EGameplayModOp::Division)], 1.f, Parameters, bQualify);
	// Divisors can cancel out: two of 0.5 give 1 - 0.5 - 0.5 = 0.
	if (Division == 0.f)
	{
		Division = 1.f;
	}
	// Base 100 with +20, a multiplier of 1.5 and a divisor of 2 gives (120 * 1.5) / 2 = 90.
	return ((InlineBaseValue + Additive) * Multiplicitive) / Division;
}

void FAggregator::SetBaseValue(float NewBaseValue, bool BroadcastDirtyEvent)
{
	if (BaseValue == NewBaseValue)
	{
		return;
	}
	BaseValue = NewBaseValue;
	// Cleared even when the caller asks for no broadcast, otherwise Evaluate would keep returning
	// the result of the old base.
	bCachedValueValid = false;
	if (BroadcastDirtyEvent)
	{
		BroadcastOnDirty();
	}
}

void FAggregator::AddAggregatorMod(float EvaluatedMagnitude, EGameplayModOp ModifierOp, EGameplayModEvaluationChannel Channel,
	const FGameplayTagRequirements* SourceTagReqs, const FGameplayTagRequirements* TargetTagReqs, FActiveGameplayEffectHandle ActiveHandle,
	const FGameplayTagContainer* SourceTags)
{
	const int32 ChannelIndex = int32(Channel);
	// Channels are indexed by the enum value, so gaps are filled with empty ones: a first modifier
	// in channel 2 creates three. An empty channel passes its input through unchanged.
	if (Channels.Num() <= ChannelIndex)
	{
		Channels.SetNum(ChannelIndex + 1);
	}
	FAggregatorMod& Mod = Channels[ChannelIndex].Mods[uint8(ModifierOp)].AddDefaulted_GetRef();
	Mod.EvaluatedMagnitude = EvaluatedMagnitude;
	Mod.ActiveHandle = ActiveHandle;
	// Empty requirements are treated like null ones, so TagData stays null and the modifier does
	// not block caching.
	const bool bSourceReqs = SourceTagReqs && !SourceTagReqs->IsEmpty();
	const bool bTargetReqs = TargetTagReqs && !TargetTagReqs->IsEmpty();
	if (bSourceReqs || bTargetReqs)
	{
		TSharedPtr<FAggregatorModTagData> TagData = MakeShared<FAggregatorModTagData>();
		if (bSourceReqs)
		{
			TagData->SourceTagReqs = *SourceTagReqs;
			// Captured tags are copied only along with source requirements, the only ones that
			// read them.
			if (SourceTags)
			{
				TagData->CapturedSourceTags = *SourceTags;
			}
		}
		if (bTargetReqs)
		{
			TagData->TargetTagReqs = *TargetTagReqs;
		}
		Mod.TagData = TagData;
		// Has to match the number of modifiers holding TagData, because Evaluate trusts it when
		// deciding whether a result may be cached.
		++NumTagDependentMods;
	}
	bCachedValueValid = false;
	BroadcastOnDirty();
}

void FAggregator::RemoveAggregatorMod(FActiveGameplayEffectHandle ActiveHandle)
{
	if (!ActiveHandle.IsValid())
	{
		return;
	}
	int32 Removed = 0;
	for (FAggregatorModChannel& Channel : Channels)
	{
		for (TArray<FAggregatorMod>& List : Channel.Mods)
		{
			Removed += List.RemoveAll([this, ActiveHandle](const FAggregatorMod& Mod) {
				const bool bMatch = Mod.ActiveHandle == ActiveHandle;
				// Counted inside the predicate, while the modifier can still be read; after
				// RemoveAll it is gone.
				NumTagDependentMods -= bMatch && Mod.HasTagRequirements() ? 1 : 0;
				return bMatch;
			});
		}
	}
	if (Removed > 0)
	{
		bCachedValueValid = false;
		BroadcastOnDirty();
	}
}

bool FAggregator::HasTagDependentMods() const
{
	bool bAny = false;
	ForEachMod([&bAny](const FAggregatorMod& Mod, EGameplayModOp, EGameplayModEvaluationChannel) {
		bAny = bAny || Mod.HasTagRequirements();
	});
	// Metadata counts as tag dependence by itself, since a custom function receives the parameters
	// and may read their tags.
	return bAny || EvaluationMetaData != nullptr;
}

int32 FAggregator::NumMods() const
{
	int32 Count = 0;
	for (const FAggregatorModChannel& Channel : Channels)
	{
		for (const TArray<FAggregatorMod>& List : Channel.Mods)
		{
			Count += List.Num();
		}
	}
	return Count;
}

void FAggregator::EvaluateQualificationForAllMods(const FAggregatorEvaluateParameters& Parameters) const
{
	for (const FAggregatorModChannel& Channel : Channels)
	{
		for (const TArray<FAggregatorMod>& List : Channel.Mods)
		{
			for (const FAggregatorMod& Mod : List)
			{
				Mod.UpdateQualifies(Parameters);
			}
		}
	}
	// Runs last so that the function finds the plain answers in place and can overrule them.
	if (EvaluationMetaData && EvaluationMetaData->CustomQualifiesFunc)
	{
		EvaluationMetaData->CustomQualifiesFunc(Parameters, this);
	}
}

float FAggregator::Evaluate(const FAggregatorEvaluateParameters& Parameters) const
{
	// Ignored handles bar both reading and writing the cache, so a what-if evaluation never
	// replaces the ordinary result.
	const bool bCacheable = NumTagDependentMods == 0 && !EvaluationMetaData && Parameters.IgnoreHandles.IsEmpty();
	if (bCacheable && bCachedValueValid)
	{
		return CachedValue;
	}
	const float Value = EvaluateWithBase(BaseValue, Parameters);
	if (bCacheable)
	{
		CachedValue = Value;
		bCachedValueValid = true;
	}
	return Value;
}

float FAggregator::EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters) const
{
	// Without a custom qualification each modifier is qualified as the channels are summed (one pass);
	// with one, every modifier is qualified first and the function has its say before anything is summed.
	const bool bCustom = EvaluationMetaData && EvaluationMetaData->CustomQualifiesFunc;
	if (bCustom)
	{
		EvaluateQualificationForAllMods(Parameters);
	}
	float Value = InlineBaseValue;
	for (const FAggregatorModChannel& Channel : Channels)
	{
		// Each result is the next channel's base: 100 with +10 in channel 0 and a multiplier of 2
		// in channel 1 gives 220.
		Value = Channel.EvaluateWithBase(Value, Parameters, !bCustom);
	}
	return Value;
}

float FAggregator::EvaluateContribution(const FAggregatorEvaluateParameters& Parameters, FActiveGameplayEffectHandle ActiveHandle) const
{
	if (!ActiveHandle.IsValid())
	{
		return 0.f;
	}
	// Works on a copy so the caller's ignore list stays as it was. With base 100, +20 from this
	// handle and a multiplier of 1.5 from another, the result is 180 - 150 = 30, not 20.
	FAggregatorEvaluateParameters Without = Parameters;
	Without.IgnoreHandles.Add(ActiveHandle);
	const float WithValue = Evaluate(Parameters);
	return WithValue - Evaluate(Without);
}

// Visit must not add or remove modifiers, as that would change the arrays being walked.
void FAggregator::ForEachMod(const TFunction<void(const FAggregatorMod&, EGameplayModOp, EGameplayModEvaluationChannel)>& Visit) const
{
	for (int32 ChannelIndex = 0; ChannelIndex < Channels.Num(); ++ChannelIndex)
	{
		for (uint8 Op = 0; Op < uint8(EGameplayModOp::Max); ++Op)
		{
			for (const FAggregatorMod& Mod : Channels[ChannelIndex].Mods[Op])
			{
				Visit(Mod, EGameplayModOp(Op), EGameplayModEvaluationChannel(ChannelIndex));
			}
		}
	}
}

void FAggregator::GetAllAggregatorMods(TArray<const FAggregatorMod*>& OutMods) const
{
	// The pointers lead into the channel arrays, so they hold only until a modifier is added or
	// removed.
	OutMods.Reset();
	for (const FAggregatorModChannel& Channel : Channels)
	{
		for (const TArray<FAggregatorMod>& List : Channel.Mods)
		{
			for (const FAggregatorMod& Mod : List)
			{
				OutMods.Add(&Mod);
			}
		}
	}
}

void FAggregator::BroadcastOnDirty()
{
	// A listener that changes this aggregator again does not recurse; its change is seen by its own evaluation.
	if (DirtyBroadcastLock > 0)
	{
		return;
	}
	// A nested change has already cleared the cache by the time its own broadcast is dropped, so
	// evaluations after it see the new state.
	++DirtyBroadcastLock;
	OnDirty.Broadcast(this);
	// Written after the listeners return, so the aggregator has to outlive its own broadcast.
	--DirtyBroadcastLock;
}
