// Internal entry points shared by the object layer's .cpp files.
#pragma once

class UObject;
class UClass;

namespace Kestrune::ObjectPrivate
{
	// Makes the class default object of Class (rooted, flagged RF_ClassDefaultObject).
	UObject* ConstructDefaultObject(UClass* Class);
}
