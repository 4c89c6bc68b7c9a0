#include "document/document.h"
#include "fileformat/structureelements.h"

namespace {
template <typename M> M *firstModel(const document *doc, int typeCode) {
  for (modelBaseclass_statics *m : doc->modelsOfType(typeCode))
    if (M *typed = dynamic_cast<M *>(m))
      return typed;
  return nullptr;
}
} // namespace

// The element kinds of the model file over the document's lists, in the
// order of the file's sections. A kind whose list the document does not
// have is left out.
std::vector<xmlElementKind> modelElementKinds(document *doc) {
  if (!doc)
    return {};
  structureModels_t m;
  m.groups = firstModel<modelGroup>(doc, entityType::typeGroup);
  m.dofs = firstModel<modelDOF>(doc, entityType::typeDOF);
  m.nodes = firstModel<modelNode>(doc, entityType::typeNode);
  m.materials = firstModel<modelMaterial>(doc, entityType::typeMaterial);
  m.members = firstModel<modelMember>(doc, entityType::typeMember);
  return structureElementKinds(m);
}
