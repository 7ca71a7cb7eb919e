// Gameplay tag containers in the net streams: the explicit tags by name, rebuilt with their parents on
// the receiving side (a member-by-member copy would leave the parents out, so hierarchical tests such
// as HasTag of a parent would fail there). A tag the receiving side does not know is dropped.
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Net/Serialization/NetBitArchive.h"

namespace Kestrune::Net
{
	namespace
	{
		// More tags than any container holds; a count above it is a broken or hostile stream.
		constexpr uint16 MaxTagsInContainer = 4096;

		bool SerializeTagContainer(void* Value, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
		{
			FGameplayTagContainer& Container = *static_cast<FGameplayTagContainer*>(Value);
			uint16 Count = uint16(Ar.IsSaving() ? FMath::Min(Container.Num(), int32(MaxTagsInContainer)) : 0);
			Ar << Count;
			if (Ar.IsSaving())
			{
				for (int32 Index = 0; Index < int32(Count); ++Index)
				{
					FName Name = Container.GetByIndex(Index).GetTagName();
					Ar << Name;
				}
				bOutSuccess = true;
				return true;
			}
			Container.Reset();
			if (Count > MaxTagsInContainer)
			{
				Ar.SetError();
			}
			for (int32 Index = 0; Index < int32(Count) && !Ar.IsError(); ++Index)
			{
				FName Name;
				Ar << Name;
				const FGameplayTag Tag = Ar.IsError() ? FGameplayTag() : FGameplayTag::RequestGameplayTag(Name, false);
				if (Tag.IsValid())
				{
					Container.AddTag(Tag);
				}
			}
			if (Ar.IsError())
			{
				Container.Reset();
			}
			bOutSuccess = !Ar.IsError();
			return true;
		}
	}

	void RegisterBuiltInStructSerializers()
	{
		RegisterStructNetSerializer(&FGameplayTagContainer::StaticStruct, &SerializeTagContainer);
	}
}
