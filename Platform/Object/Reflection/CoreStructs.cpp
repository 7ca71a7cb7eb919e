/*
 * Builds the descriptors of the core math structs, one TBaseStructure::Get per struct. The first
 * call to a Get creates the struct, lets a lambda describe its members and finishes it; later
 * calls return the same pointer. A new struct needs a line in the list here and a matching
 * declaration in the header.
 */
#include "Object/Reflection/CoreStructs.h"

#include "Object/UObject/Class.h"

namespace
{
	using namespace Kestrune::ReflectionPrivate;

	template <typename T, typename DescribeType>
	UScriptStruct* BuildBaseStruct(const TCHAR* CppName, DescribeType&& Describe)
	{
		// Static because NewStruct is given its address: each T has its own table, which lasts as
		// long as the program.
		static constexpr FPropertyValueOps Ops = MakeBasicOps<T>(true);
		UScriptStruct* Struct = NewStruct(CppName, nullptr, &Ops);
		FStructBuilder Builder(*Struct);
		Describe(Builder);
		FinishStruct(Struct);
		return Struct;
	}
}

// The bound types by name, so that assets may spell them.
namespace ERangeBoundTypes
{
	KENUM(Type, Exclusive, Inclusive, Open)
}

// The member pointer is a template argument, so a member that is renamed or removed fails to
// compile here. The reflected name is the C++ one: X of FVector becomes the property X.
#define KESTRUNE_BASE_STRUCT_MEMBER(Type, Member) MakeMemberProperty<&Type::Member>(TEXT(#Member))

#define KESTRUNE_DEFINE_BASE_STRUCTURE(Type, ...)                                                       \
	UScriptStruct* TBaseStructure<Type>::Get()                                                          \
	{                                                                                                   \
		static UScriptStruct* const Struct =                                                            \
			BuildBaseStruct<Type>(TEXT(#Type), [](FStructBuilder& Builder) { Builder.Describe(__VA_ARGS__); }); \
		return Struct;                                                                                  \
	}

#define M(Type, Member) KESTRUNE_BASE_STRUCT_MEMBER(Type, Member)

// Members are listed in descriptor order, which WriteStruct follows on the net for a struct
// without its own serializer, so both sides need the same order.
KESTRUNE_DEFINE_BASE_STRUCTURE(FVector, M(FVector, X), M(FVector, Y), M(FVector, Z))
KESTRUNE_DEFINE_BASE_STRUCTURE(FVector3f, M(FVector3f, X), M(FVector3f, Y), M(FVector3f, Z))
KESTRUNE_DEFINE_BASE_STRUCTURE(FVector2D, M(FVector2D, X), M(FVector2D, Y))
KESTRUNE_DEFINE_BASE_STRUCTURE(FRotator, M(FRotator, Pitch), M(FRotator, Yaw), M(FRotator, Roll))
KESTRUNE_DEFINE_BASE_STRUCTURE(FQuat, M(FQuat, X), M(FQuat, Y), M(FQuat, Z), M(FQuat, W))
KESTRUNE_DEFINE_BASE_STRUCTURE(FIntVector, M(FIntVector, X), M(FIntVector, Y), M(FIntVector, Z))
KESTRUNE_DEFINE_BASE_STRUCTURE(FIntPoint, M(FIntPoint, X), M(FIntPoint, Y))
KESTRUNE_DEFINE_BASE_STRUCTURE(FColor, M(FColor, R), M(FColor, G), M(FColor, B), M(FColor, A))
KESTRUNE_DEFINE_BASE_STRUCTURE(FLinearColor, M(FLinearColor, R), M(FLinearColor, G), M(FLinearColor, B), M(FLinearColor, A))
KESTRUNE_DEFINE_BASE_STRUCTURE(FBox, M(FBox, Min), M(FBox, Max), M(FBox, IsValid))
KESTRUNE_DEFINE_BASE_STRUCTURE(FTransform, M(FTransform, Rotation), M(FTransform, Translation), M(FTransform, Scale3D))
KESTRUNE_DEFINE_BASE_STRUCTURE(FFloatRangeBound, M(FFloatRangeBound, Type), M(FFloatRangeBound, Value))
KESTRUNE_DEFINE_BASE_STRUCTURE(FFloatRange, M(FFloatRange, LowerBound), M(FFloatRange, UpperBound))

#undef M
