#pragma once
// Reflection of the lesson's components, assets and records.

// Registers every lesson type once; later calls do nothing. Needs the platform's types.
void RegisterLessonTypes();
