import { Shell, mount } from "../components/page";

import "../styles/graph.css";

import { useState } from "preact/hooks";

import { GraphApi, type Tree } from "../api/graph";
import { Session } from "../api/session";
import { Button } from "../components/controls";
import { Load } from "../components/task";
import { NewBranch, NewLeaf } from "../graph/creation";
import { GraphContext, type Subject, useGraph } from "../graph/editing";
import { BranchEditor, LeafEditor } from "../graph/editors";
import { withSubtasks } from "../graph/outline";
import { Overview } from "../graph/overview";
import { OrgReflect } from "../reflect/org_reflect";

const identity = Session.lastIdentity();
const title = identity.velmora_mode === "organization" ? "My Commitments" : "My Graph";

function OpenDialog({ subject }: { subject: Subject }) {
  const { tree } = useGraph();
  if (subject.kind === "new leaf") return <NewLeaf under={subject.under} />;
  if (subject.kind === "new branch") return <NewBranch />;
  const isMeant = ({ id }: { id: string }) => id === subject.id;
  if (subject.kind === "leaf") {
    const leaf = withSubtasks(tree.projects).find(isMeant);
    return leaf ? <LeafEditor leaf={leaf} /> : null;
  }
  const branch = tree.branches.find(isMeant);
  return branch ? <BranchEditor branch={branch} /> : null;
}

interface EditorProps {
  api: GraphApi;
  session: Session;
  tree: Tree;
  reload: () => Promise<unknown>;
}

function Editor({ session, ...props }: EditorProps) {
  const [subject, open] = useState<Subject>();
  return (
    <GraphContext.Provider value={{ ...props, open }}>
      <div class="row">
        <Button look="primary" onClick={() => open({ kind: "new leaf" })}>
          Add a Leaf
        </Button>
        <Button onClick={() => open({ kind: "new branch" })}>Add a Branch</Button>
      </div>
      <Overview />
      {identity.velmora_mode === "organization" && (
        <OrgReflect session={session} onCommitted={props.reload} />
      )}
      {subject && <OpenDialog subject={subject} />}
    </GraphContext.Provider>
  );
}

async function load() {
  const session = await Session.open(identity);
  const api = new GraphApi(session);
  return { api, session, tree: await api.tree() };
}

mount(
  <Shell title={title} track={identity.velmora_mode} wide>
    <div class="stack loose">
      <header class="stack tight">
        <h1>{title}</h1>
        <p class="lead">
          Leaves are what you do, and Branches are why. Both grow from eight Boughs that every life
          shares.
        </p>
      </header>
      <Load doing="Reading your graph" load={load}>
        {(graph, reload) => <Editor {...graph} reload={reload} />}
      </Load>
    </div>
  </Shell>,
);
