/*
 * Defines the defaulted destructor that runs when a row deletes a field.
 */
#include <Field.h>


BField::~BField() = default;
