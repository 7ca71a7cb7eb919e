// Blackboard key types: what a key holds. Each key of a blackboard asset names one, written in
// content as an instanced object ({"$Class": "BlackboardKeyType_Object", "BaseClass": "/Script/Engine.Actor"}).
// Object and class keys hold values of their BaseClass (UObject when unset).
// Leaves out: enum, rotator and native-enum keys.
// Game thread only.
#pragma once

#include "Core/String/String.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

enum class EBlackboardValueKind : uint8
{
	Object,
	Class,
	Vector,
	Bool,
	Int,
	Float,
	Name,
	String,
};
FString LexToString(EBlackboardValueKind Kind);

class UBlackboardKeyType : public UObject
{
	KCLASS(UBlackboardKeyType, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"))

public:
	UBlackboardKeyType() = default;
	[[nodiscard]] virtual EBlackboardValueKind GetValueKind() const = 0;
	// The class object and class keys accept (UObject when unset); null for other kinds.
	[[nodiscard]] virtual UClass* GetBaseClass() const { return nullptr; }
	// "Object (Actor)", "Vector", ...
	[[nodiscard]] FString DescribeSelf() const;
};

class UBlackboardKeyType_Object : public UBlackboardKeyType
{
	KCLASS(UBlackboardKeyType_Object, UBlackboardKeyType, KCLASS_PACKAGE("AIModule"), KPROPERTY(BaseClass, CPF_Edit))

public:
	UBlackboardKeyType_Object() = default;
	TSubclassOf<UObject> BaseClass;
	EBlackboardValueKind GetValueKind() const override { return EBlackboardValueKind::Object; }
	UClass* GetBaseClass() const override;
};

class UBlackboardKeyType_Class : public UBlackboardKeyType
{
	KCLASS(UBlackboardKeyType_Class, UBlackboardKeyType, KCLASS_PACKAGE("AIModule"), KPROPERTY(BaseClass, CPF_Edit))

public:
	UBlackboardKeyType_Class() = default;
	TSubclassOf<UObject> BaseClass;
	EBlackboardValueKind GetValueKind() const override { return EBlackboardValueKind::Class; }
	UClass* GetBaseClass() const override;
};

#define KESTRUNE_BLACKBOARD_KEY_TYPE(TName, TKind)                                       \
	class TName : public UBlackboardKeyType                                              \
	{                                                                                    \
		KCLASS(TName, UBlackboardKeyType, KCLASS_PACKAGE("AIModule"))                    \
                                                                                         \
	public:                                                                              \
		TName() = default;                                                               \
		EBlackboardValueKind GetValueKind() const override { return EBlackboardValueKind::TKind; } \
	};

KESTRUNE_BLACKBOARD_KEY_TYPE(UBlackboardKeyType_Vector, Vector)
KESTRUNE_BLACKBOARD_KEY_TYPE(UBlackboardKeyType_Bool, Bool)
KESTRUNE_BLACKBOARD_KEY_TYPE(UBlackboardKeyType_Int, Int)
KESTRUNE_BLACKBOARD_KEY_TYPE(UBlackboardKeyType_Float, Float)
KESTRUNE_BLACKBOARD_KEY_TYPE(UBlackboardKeyType_Name, Name)
KESTRUNE_BLACKBOARD_KEY_TYPE(UBlackboardKeyType_String, String)

#undef KESTRUNE_BLACKBOARD_KEY_TYPE
