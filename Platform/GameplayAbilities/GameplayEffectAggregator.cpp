#include "GameplayAbilities/GameplayEffectAggregator.h"

void FAggregatorMod::UpdateQualifies(const FAggregatorEvaluateParameters& Parameters) const
{
	if (Parameters.IgnoreHandles.Num() > 0 && ActiveHandle.IsValid() && Parameters.IgnoreHandles.Contains(ActiveHandle))
	{
		IsQualified = false;
		return;
	}
	static const FGameplayTagContainer Empty;
	const bool bSourceMet = SourceTagReqs.IsEmpty() || SourceTagReqs.RequirementsMet(Parameters.SourceTags ? *Parameters.SourceTags : CapturedSourceTags);
	const bool bTargetMet = TargetTagReqs.IsEmpty() || TargetTagReqs.RequirementsMet(Parameters.TargetTags ? *Parameters.TargetTags : Empty);
	IsQualified = bSourceMet && bTargetMet;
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
	// 1 + Σ(magnitude − 1) over the qualified modifiers (the neutral value of multiply and divide is 1).
	float SumBiased(const TArray<FAggregatorMod>& Mods, float Bias)
	{
		float Sum = Bias;
		for (const FAggregatorMod& Mod : Mods)
		{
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
	for (const FAggregatorMod& Mod : Mods[uint8(EGameplayModOp::Override)])
	{
		if (Mod.Qualifies())
		{
			return Mod.EvaluatedMagnitude;
		}
	}
	const float Additive = SumBiased(Mods[uint8(EGameplayModOp::Additive)], 0.f);
	const float Multiplicitive = SumBiased(Mods[uint8(EGameplayModOp::Multiplicitive)], 1.f);
	float Division = SumBiased(Mods[uint8(EGameplayModOp::Division)], 1.f);
	if (Division == 0.f)
	{
		Division = 1.f;
	}
	return ((InlineBaseValue + Additive) * Multiplicitive) / Division;
}

void FAggregator::SetBaseValue(float NewBaseValue, bool BroadcastDirtyEvent)
{
	if (BaseValue == NewBaseValue)
	{
		return;
	}
	BaseValue = NewBaseValue;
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
	if (Channels.Num() <= ChannelIndex)
	{
		Channels.SetNum(ChannelIndex + 1);
	}
	FAggregatorMod& Mod = Channels[ChannelIndex].Mods[uint8(ModifierOp)].AddDefaulted_GetRef();
	Mod.EvaluatedMagnitude = EvaluatedMagnitude;
	Mod.ActiveHandle = ActiveHandle;
	if (SourceTagReqs && !SourceTagReqs->IsEmpty())
	{
		Mod.SourceTagReqs = *SourceTagReqs;
		if (SourceTags)
		{
			Mod.CapturedSourceTags = *SourceTags;
		}
	}
	if (TargetTagReqs && !TargetTagReqs->IsEmpty())
	{
		Mod.TargetTagReqs = *TargetTagReqs;
	}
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
			Removed += List.RemoveAll([ActiveHandle](const FAggregatorMod& Mod) { return Mod.ActiveHandle == ActiveHandle; });
		}
	}
	if (Removed > 0)
	{
		BroadcastOnDirty();
	}
}

bool FAggregator::HasTagDependentMods() const
{
	bool bAny = false;
	ForEachMod([&bAny](const FAggregatorMod& Mod, EGameplayModOp, EGameplayModEvaluationChannel) {
		bAny = bAny || !Mod.SourceTagReqs.IsEmpty() || !Mod.TargetTagReqs.IsEmpty();
	});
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
	if (EvaluationMetaData && EvaluationMetaData->CustomQualifiesFunc)
	{
		EvaluationMetaData->CustomQualifiesFunc(Parameters, this);
	}
}

float FAggregator::Evaluate(const FAggregatorEvaluateParameters& Parameters) const
{
	return EvaluateWithBase(BaseValue, Parameters);
}

float FAggregator::EvaluateWithBase(float InlineBaseValue, const FAggregatorEvaluateParameters& Parameters) const
{
	EvaluateQualificationForAllMods(Parameters);
	float Value = InlineBaseValue;
	for (const FAggregatorModChannel& Channel : Channels)
	{
		if (!Channel.IsEmpty())
		{
			Value = Channel.EvaluateWithBase(Value, Parameters);
		}
	}
	return Value;
}

float FAggregator::EvaluateContribution(const FAggregatorEvaluateParameters& Parameters, FActiveGameplayEffectHandle ActiveHandle) const
{
	if (!ActiveHandle.IsValid())
	{
		return 0.f;
	}
	FAggregatorEvaluateParameters Without = Parameters;
	Without.IgnoreHandles.Add(ActiveHandle);
	const float WithValue = Evaluate(Parameters);
	return WithValue - Evaluate(Without);
}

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
	++DirtyBroadcastLock;
	OnDirty.Broadcast(this);
	--DirtyBroadcastLock;
}
