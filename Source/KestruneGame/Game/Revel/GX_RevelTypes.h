// FRevelId: a member's id in the revel (-1: not registered; registered ids start at 0 and are never
// given twice by one member list). FDwellingId: a dwelling's id, for scripts.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates/TypeHash.h"
#include "Object/UObject/Class.h"

struct FRevelId
{
	KSTRUCT(FRevelId, KPROPERTY(Id, CPF_Edit | CPF_BlueprintVisible))

	FRevelId() = default;
	explicit FRevelId(int32 InId) : Id(InId) {}

	int32 Id = -1;

	bool IsValid() const { return Id >= 0; }
	bool operator==(const FRevelId& Other) const = default;
	friend uint32 GetTypeHash(const FRevelId& RevelId) { return HashCombine(0, GetTypeHash(RevelId.Id)); }
};

struct FDwellingId
{
	KSTRUCT(FDwellingId, KPROPERTY(Id, CPF_Edit | CPF_BlueprintVisible))

	FDwellingId() = default;
	explicit FDwellingId(int32 InId) : Id(InId) {}

	int32 Id = -1;

	bool operator==(const FDwellingId& Other) const = default;
	friend uint32 GetTypeHash(const FDwellingId& DwellingId) { return HashCombine(0, GetTypeHash(DwellingId.Id)); }
};

namespace KestruneRevelTypes
{
	// Makes the revel classes known at module start, so that content files and config can name them.
	void RegisterTypes();
}
