/*
 * Turns value kinds and key types into text for logs, and supplies the base class that object and
 * class keys accept.
 */
#include "Engine/AI/BehaviorTree/BlackboardKeyType.h"

FString LexToString(EBlackboardValueKind Kind)
{
	switch (Kind)
	{
	case EBlackboardValueKind::Object: return TEXT("Object");
	case EBlackboardValueKind::Class: return TEXT("Class");
	case EBlackboardValueKind::Vector: return TEXT("Vector");
	case EBlackboardValueKind::Bool: return TEXT("Bool");
	case EBlackboardValueKind::Int: return TEXT("Int");
	case EBlackboardValueKind::Float: return TEXT("Float");
	case EBlackboardValueKind::Name: return TEXT("Name");
	case EBlackboardValueKind::String: return TEXT("String");
	}
	return TEXT("Unknown");
}

FString UBlackboardKeyType::DescribeSelf() const
{
	const UClass* Base = GetBaseClass();
	// Only kinds with a base class get the parentheses, such as "Object (Actor)" against plain
	// "Vector".
	return Base ? FString::Printf(TEXT("%s (%s)"), *LexToString(GetValueKind()), *Base->GetName()) : LexToString(GetValueKind());
}

UClass* UBlackboardKeyType_Object::GetBaseClass() const
{
	// Never null, which the object setter relies on when it tests a value and prints the class
	// name.
	return BaseClass ? BaseClass.Get() : UObject::StaticClass();
}

UClass* UBlackboardKeyType_Class::GetBaseClass() const
{
	return BaseClass ? BaseClass.Get() : UObject::StaticClass();
}
