/*
 * Turns authored slots and annotations into world transforms and collision shapes, and loads
 * definitions from JSON. Placement is chained: the owner's transform places a slot, and the slot's
 * transform places its entrances and the user's body. Loading enters through the asset reader that
 * RegisterClasses installs. ReadJson takes the typed data records out of the document, leaves the
 * remaining fields to the reflected property reader, then joins the two by slot index. A scratch
 * definition goes through parsing and the finiteness check before the real one is written.
 */
#include "SmartObjects/SmartObjectDefinition.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/Reflection/PropertyJson.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSlotValidationFilter.h"
#include "SmartObjects/SmartObjectSubsystem.h"

#include <nlohmann/json.hpp>

namespace
{
	FTransform MakeRelativeTransform(const FVector& Offset, const FRotator& Rotation)
	{
		return FTransform(Rotation, Offset);
	}

	bool IsFiniteOffset(const FVector& Offset, const FRotator& Rotation)
	{
		return !Offset.ContainsNaN() && !Rotation.ContainsNaN();
	}

	// The rotation that turns the up axis onto Direction (a unit vector).
	FQuat RotationFromUpTo(const FVector& Direction)
	{
		// The cross product gives the turning axis and the arc cosine the angle. For Direction
		// (1,0,0) the axis is (0,1,0), its length 1 and Cos 0, so up is turned 90 degrees about Y.
		const FVector Axis = FVector::CrossProduct(FVector::UpVector, Direction);
		const double AxisLength = Axis.Size();
		const double Cos = FMath::Clamp(FVector::DotProduct(FVector::UpVector, Direction), -1.0, 1.0);
		// Parallel vectors have no usable cross product, and dividing by its length would blow up.
		// Direction up needs no turn; direction down takes a half turn about the forward axis, one
		// of many that would do.
		if (AxisLength <= UE_KINDA_SMALL_NUMBER)
		{
			return Cos > 0.0 ? FQuat::Identity : FQuat(FVector::ForwardVector, UE_PI);
		}
		return FQuat(Axis / AxisLength, FMath::Acos(Cos));
	}

	bool ReadRecord(const nlohmann::json& Json, const FString& Path, FInstancedStruct& OutRecord, FString* OutError)
	{
		auto Fail = [&](const FString& Message)
		{
			if (OutError)
			{
				*OutError = Path + TEXT(": ") + Message;
			}
			return false;
		};
		if (!Json.is_object())
		{
			return Fail(TEXT("expected an object"));
		}
		const auto TypeIt = Json.find("$Type");
		if (TypeIt == Json.end() || !TypeIt->is_string())
		{
			return Fail(TEXT("a data record needs a \"$Type\" string"));
		}
		const FString TypeName(TypeIt->get<std::string>().c_str());
		const UScriptStruct* Struct = FindStruct(TypeName);
		// The type must derive from the record base. The base itself is refused too, since it has
		// no fields and says nothing about a slot.
		if (!Struct || Struct == FSmartObjectDefinitionData::StaticStruct() || !Struct->IsChildOf(FSmartObjectDefinitionData::StaticStruct()))
		{
			return Fail(FString::Printf(TEXT("unknown data record type \"%s\""), *TypeName));
		}
		nlohmann::json Fields = Json;
		// The type tag is not a property of the struct, so it has to go before a read that refuses
		// unknown properties.
		Fields.erase("$Type");
		FInstancedStruct Record(Struct);
		FPropertyJsonOptions Options;
		Options.bRefuseUnknownProperties = true;
		FString Error;
		if (!FPropertyJson::JsonToStruct(Fields, Struct, Record.GetMutableMemory(), &Error, Options))
		{
			return Fail(Error);
		}
		// Handed over only after a full read, so a failed record leaves OutRecord as it was.
		OutRecord = std::move(Record);
		return true;
	}

	bool ReadDefinitionAsset(const nlohmann::json& Json, UObject* Asset, FString* OutError)
	{
		USmartObjectDefinition* Definition = Cast<USmartObjectDefinition>(Asset);
		return Definition && Definition->ReadJson(Json, OutError);
	}
}

// ---- Annotations ------------------------------------------------------------------------------------

bool FSmartObjectSlotEntranceAnnotation::HasTransform() const
{
	return IsFiniteOffset(Offset, Rotation);
}

bool FSmartObjectSlotEntranceAnnotation::GetWorldTransform(const FTransform& SlotTransform, FTransform& OutTransform) const
{
	if (!HasTransform())
	{
		return false;
	}
	// The entrance is applied first and the slot second, so Offset is measured along the slot's
	// own axes. Scale is reset because the result is a place to stand.
	OutTransform = MakeRelativeTransform(Offset, Rotation) * SlotTransform;
	OutTransform.SetScale3D(FVector::OneVector);
	return true;
}

void FSmartObjectSlotEntranceAnnotation::GetTrajectoryColliders(const FTransform& SlotTransform,
	const FSmartObjectUserCapsuleParams& UserCapsule, TArray<FSmartObjectAnnotationCollider>& OutColliders) const
{
	FTransform EntranceTransform;
	if (!GetWorldTransform(SlotTransform, EntranceTransform))
	{
		return;
	}
	// The way is lifted so that the underside of the shape clears the step height. With a radius
	// of 30 and a step height of 45 the centre line runs 75 above both ends, and the shape's
	// lowest point is 45 up.
	const float Radius = TrajectoryRadius > 0.f ? TrajectoryRadius : UserCapsule.Radius;
	const FVector Up = FVector::UpVector * (double(UserCapsule.StepHeight) + double(Radius));
	const FVector Start = EntranceTransform.GetLocation() + Up;
	const FVector End = SlotTransform.GetLocation() + Up;
	const FVector Segment = End - Start;
	const double Length = Segment.Size();
	FSmartObjectAnnotationCollider Collider;
	Collider.Location = (Start + End) * 0.5;
	// An entrance on top of the slot gives no direction to normalise, so a sphere stands in for
	// the capsule.
	if (Length <= UE_KINDA_SMALL_NUMBER)
	{
		Collider.CollisionShape = FCollisionShape::MakeSphere(Radius);
	}
	else
	{
		// A capsule lying along the way: its axis (local Z) turned onto the segment.
		Collider.Rotation = RotationFromUpTo(Segment / Length);
		// The half height includes the round caps. A way of 200 with radius 30 gives 100 + 30 =
		// 130, which puts the cap centres on Start and End.
		Collider.CollisionShape = FCollisionShape::MakeCapsule(Radius, float(Length * 0.5) + Radius);
	}
	OutColliders.Add(Collider);
}

void FSmartObjectSlotUserCollision::GetColliders(const FSmartObjectUserCapsuleParams& UserCapsule, const FTransform& SlotTransform,
	TArray<FSmartObjectAnnotationCollider>& OutColliders) const
{
	const FSmartObjectUserCapsuleParams& Used = bUseUserCapsuleSize ? UserCapsule : Capsule;
	// The part above the step height: what the user's body takes, standing on the slot.
	const float HalfHeight = FMath::Max(Used.Radius, (Used.Height - Used.StepHeight) * 0.5f);
	// For height 180, step height 40 and radius 35, the half height is 70 and the centre 110 up,
	// so the capsule spans 40 to 180. For height 80 the half height would be 20, less than the
	// radius; it is raised to 35 and the capsule becomes a ball reaching 110.
	FSmartObjectAnnotationCollider Collider;
	Collider.Location = SlotTransform.GetLocation() + FVector::UpVector * (double(Used.StepHeight) + double(HalfHeight));
	Collider.Rotation = SlotTransform.GetRotation();
	Collider.CollisionShape = FCollisionShape::MakeCapsule(Used.Radius, HalfHeight);
	OutColliders.Add(Collider);
}

// ---- Definition -------------------------------------------------------------------------------------

TOptional<FTransform> USmartObjectDefinition::GetSlotWorldTransform(int32 SlotIndex, const FTransform& OwnerTransform) const
{
	const FSmartObjectSlotDefinition* Slot = GetSlot(SlotIndex);
	if (!Slot)
	{
		return {};
	}
	// The owner's scale still stretches the slot's offset (100 becomes 200 under a scale of 2);
	// only the resulting transform is brought back to unit scale.
	FTransform World = MakeRelativeTransform(Slot->Offset, Slot->Rotation) * OwnerTransform;
	World.SetScale3D(FVector::OneVector);
	return World;
}

const USmartObjectBehaviorDefinition* USmartObjectDefinition::GetBehaviorDefinition(int32 SlotIndex, const UClass* DefinitionClass) const
{
	const FSmartObjectSlotDefinition* Slot = GetSlot(SlotIndex);
	if (!Slot)
	{
		return nullptr;
	}
	// Null entries are skipped and array order decides between several matches. The same search
	// runs on the slot and then on the defaults, so a slot's own definition wins over a default of
	// the same class.
	auto FindIn = [DefinitionClass](const TArray<TObjectPtr<USmartObjectBehaviorDefinition>>& Definitions) -> const USmartObjectBehaviorDefinition*
	{
		for (const TObjectPtr<USmartObjectBehaviorDefinition>& Definition : Definitions)
		{
			if (Definition && (!DefinitionClass || Definition->IsA(DefinitionClass)))
			{
				return Definition.Get();
			}
		}
		return nullptr;
	};
	if (const USmartObjectBehaviorDefinition* Found = FindIn(Slot->BehaviorDefinitions))
	{
		return Found;
	}
	return FindIn(DefaultBehaviorDefinitions);
}

bool USmartObjectDefinition::CheckFinite(FString* OutError) const
{
	for (int32 SlotIndex = 0; SlotIndex < Slots.Num(); ++SlotIndex)
	{
		const FSmartObjectSlotDefinition& Slot = Slots[SlotIndex];
		if (!IsFiniteOffset(Slot.Offset, Slot.Rotation))
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("Slots[%d]: the offset or rotation is not finite"), SlotIndex);
			}
			return false;
		}
		for (int32 DataIndex = 0; DataIndex < Slot.Data.Num(); ++DataIndex)
		{
			// Each pointer is null when the record is of another type, so other record types pass
			// unchecked. A collision record's own capsule is checked even when bUseUserCapsuleSize
			// means it goes unused.
			const FSmartObjectSlotEntranceAnnotation* Entrance = Slot.Data[DataIndex].GetPtr<FSmartObjectSlotEntranceAnnotation>();
			const FSmartObjectSlotUserCollision* Collision = Slot.Data[DataIndex].GetPtr<FSmartObjectSlotUserCollision>();
			const bool bBadEntrance = Entrance && (!Entrance->HasTransform() || !FMath::IsFinite(Entrance->TrajectoryRadius));
			const bool bBadCollision = Collision && (!FMath::IsFinite(Collision->Capsule.Radius) || !FMath::IsFinite(Collision->Capsule.Height) ||
				!FMath::IsFinite(Collision->Capsule.StepHeight));
			if (bBadEntrance || bBadCollision)
			{
				if (OutError)
				{
					*OutError = FString::Printf(TEXT("Slots[%d].Data[%d]: a value is not finite"), SlotIndex, DataIndex);
				}
				return false;
			}
		}
	}
	return true;
}

bool USmartObjectDefinition::ReadJson(const nlohmann::json& Json, FString* OutError)
{
	if (!Json.is_object())
	{
		if (OutError)
		{
			*OutError = TEXT("a smart-object definition must be a JSON object");
		}
		return false;
	}
	// The records are read here (they are of many types); the rest through the reflected properties.
	nlohmann::json Fields = Json;
	TArray<TArray<FInstancedStruct>> SlotData;
	if (auto SlotsIt = Fields.find("Slots"); SlotsIt != Fields.end() && SlotsIt->is_array())
	{
		for (std::size_t SlotIndex = 0; SlotIndex < SlotsIt->size(); ++SlotIndex)
		{
			nlohmann::json& SlotJson = (*SlotsIt)[SlotIndex];
			// One entry is added per slot element, even for one without data or one that is not an
			// object. That keeps SlotData[i] in step with slot i when the records are put back.
			TArray<FInstancedStruct>& Records = SlotData.AddDefaulted_GetRef();
			if (!SlotJson.is_object())
			{
				continue;
			}
			const auto DataIt = SlotJson.find("Data");
			if (DataIt == SlotJson.end())
			{
				continue;
			}
			if (!DataIt->is_array())
			{
				if (OutError)
				{
					*OutError = FString::Printf(TEXT("Slots[%d].Data: expected an array"), int32(SlotIndex));
				}
				return false;
			}
			for (std::size_t DataIndex = 0; DataIndex < DataIt->size(); ++DataIndex)
			{
				const FString Path = FString::Printf(TEXT("Slots[%d].Data[%d]"), int32(SlotIndex), int32(DataIndex));
				if (!ReadRecord((*DataIt)[DataIndex], Path, Records.AddDefaulted_GetRef(), OutError))
				{
					return false;
				}
			}
			// Data is not among the slot's reflected properties, so leaving it in would make the
			// strict property read below refuse the slot.
			SlotJson.erase("Data");
		}
	}

	// Read into a scratch definition first, so that a refused file leaves this one as it was.
	USmartObjectDefinition* Scratch = NewObject<USmartObjectDefinition>(GetOuter());
	FPropertyJsonOptions Options;
	Options.bRefuseUnknownProperties = true;
	if (!FPropertyJson::JsonToObject(Fields, Scratch, OutError, Options))
	{
		Scratch->MarkAsGarbage();
		return false;
	}
	for (int32 SlotIndex = 0; SlotIndex < Scratch->Slots.Num() && SlotIndex < SlotData.Num(); ++SlotIndex)
	{
		Scratch->Slots[SlotIndex].Data = std::move(SlotData[SlotIndex]);
	}
	// Checked after the records are back in place, since their values are covered too.
	if (!Scratch->CheckFinite(OutError))
	{
		Scratch->MarkAsGarbage();
		return false;
	}
	// The instanced behaviour definitions were created under the scratch object: read them again here.
	if (!FPropertyJson::JsonToObject(Fields, this, OutError, Options))
	{
		Scratch->MarkAsGarbage();
		return false;
	}
	for (int32 SlotIndex = 0; SlotIndex < Slots.Num(); ++SlotIndex)
	{
		Slots[SlotIndex].Data = std::move(Scratch->Slots[SlotIndex].Data);
	}
	Scratch->MarkAsGarbage();
	return true;
}

void SmartObjects::RegisterClasses()
{
	// Asking for the static struct or class is what makes the type known by name. ReadRecord looks
	// up "$Type" that way, so a record type must be registered before content using it is loaded.
	FSmartObjectHandle::StaticStruct();
	FSmartObjectSlotHandle::StaticStruct();
	FSmartObjectUserHandle::StaticStruct();
	FSmartObjectClaimHandle::StaticStruct();
	FSmartObjectUserCapsuleParams::StaticStruct();
	FSmartObjectTraceParams::StaticStruct();
	FSmartObjectDefinitionData::StaticStruct();
	FSmartObjectSlotAnnotation::StaticStruct();
	FSmartObjectSlotEntranceAnnotation::StaticStruct();
	FSmartObjectSlotUserCollision::StaticStruct();
	FSmartObjectSlotStateData::StaticStruct();
	FSmartObjectSlotDefinition::StaticStruct();
	USmartObjectBehaviorDefinition::StaticClass();
	USmartObjectDefinition::StaticClass();
	USmartObjectComponent::StaticClass();
	USmartObjectSubsystem::StaticClass();
	FSmartObjectSlotValidationParams::StaticStruct();
	USmartObjectSlotValidationFilter::StaticClass();
	USmartObjectUserComponent::StaticClass();
	// Definitions need their own reader because the reflected properties alone do not cover the
	// slots' data records.
	ContentLoader::RegisterAssetReader(USmartObjectDefinition::StaticClass(), &ReadDefinitionAsset);
}
