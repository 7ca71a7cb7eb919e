/*
 * Checks a blackboard asset's key list and maps between key names and key IDs. An ID is simply the
 * key's position in Keys, so reordering the list changes the IDs. Validate records the first
 * problem in LoadError, and IsValid only reads that text, so code that fills Keys itself must call
 * Validate again.
 */
#include "Engine/AI/BehaviorTree/BlackboardData.h"

#include "Engine/AI/AITypes.h"

void UBlackboardData::PostLoad()
{
	Super::PostLoad();
	if (!Validate())
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("Blackboard %s refused: %s"), *GetPathName(), *LoadError);
	}
}

bool UBlackboardData::Validate()
{
	LoadError.Reset();
	// With 255 keys the IDs run from 0 to 254, which leaves 255 free for InvalidKey.
	if (Keys.Num() > FBlackboard::MaxKeys)
	{
		LoadError = FString::Printf(TEXT("%d keys, at most %d allowed"), Keys.Num(), FBlackboard::MaxKeys);
		return false;
	}
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		const FBlackboardEntry& Entry = Keys[Index];
		if (Entry.EntryName.IsNone())
		{
			LoadError = FString::Printf(TEXT("Keys[%d] has no name"), Index);
			return false;
		}
		if (Entry.KeyType == nullptr)
		{
			LoadError = FString::Printf(TEXT("key '%s' has no type"), *Entry.EntryName.ToString());
			return false;
		}
		// Comparing with earlier entries only covers each pair once and keeps an entry from
		// matching itself.
		for (int32 Other = 0; Other < Index; ++Other)
		{
			if (Keys[Other].EntryName == Entry.EntryName)
			{
				LoadError = FString::Printf(TEXT("key '%s' is defined twice"), *Entry.EntryName.ToString());
				return false;
			}
		}
	}
	return true;
}

FBlackboard::FKey UBlackboardData::GetKeyID(FName KeyName) const
{
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		if (Keys[Index].EntryName == KeyName)
		{
			return static_cast<FBlackboard::FKey>(Index);
		}
	}
	return FBlackboard::InvalidKey;
}

FName UBlackboardData::GetKeyName(FBlackboard::FKey KeyID) const
{
	const FBlackboardEntry* Entry = GetKey(KeyID);
	return Entry ? Entry->EntryName : NAME_None;
}

const FBlackboardEntry* UBlackboardData::GetKey(FBlackboard::FKey KeyID) const
{
	return KeyID < Keys.Num() ? &Keys[KeyID] : nullptr;
}
