/** The organisation's seeder: a proposed graph from a description, documents and a search. */
import { useState } from "preact/hooks";

import { type Proposal, commitSeed, generateSeed } from "../api/seeding";
import type { Session } from "../api/session";
import { Button, Checkbox, Form, TextArea, TextField } from "../components/controls";
import { Badge, Card, Notice } from "../components/surfaces";
import { Progress, useTask } from "../components/task";
import { endLabel } from "./explorer";

interface Link {
  end_id: string;
  rel: string;
  weight: number;
}
interface Project {
  name?: string;
  description?: string;
  basal_ends?: Link[];
}
interface Stakeholder {
  name?: string;
  projects?: Project[];
}

const stakeholdersOf = (proposal: Proposal) =>
  (proposal as { stakeholders?: Stakeholder[] }).stakeholders ?? [];

function ProjectEditor(props: { project: Project; onChange: (project?: Project) => void }) {
  const { project, onChange } = props;
  return (
    <li class="card stack proposed">
      <TextField
        label="Name"
        value={project.name ?? ""}
        onChange={(name) => onChange({ ...project, name })}
      />
      <TextArea
        label="What it involves"
        value={project.description ?? ""}
        onChange={(description) => onChange({ ...project, description })}
      />
      <p class="row">
        {(project.basal_ends ?? []).map((link) => (
          <Badge tone={link.rel === "HINDERS" ? "caution" : "good"}>
            {link.rel === "HINDERS" ? "hinders" : "furthers"} {endLabel(link.end_id)}
          </Badge>
        ))}
      </p>
      <div>
        <Button look="quiet" onClick={() => onChange(undefined)}>
          Leave it out
        </Button>
      </div>
    </li>
  );
}

export function Seeder(props: { session: Session; onWritten: () => void }) {
  const { session } = props;
  const task = useTask();
  const [description, setDescription] = useState("");
  const [search, setSearch] = useState(false);
  const [files, setFiles] = useState<File[]>([]);
  const [proposal, setProposal] = useState<Proposal>();
  const [unread, setUnread] = useState<string[]>([]);

  const generate = () =>
    task.run("Reading and proposing", async () => {
      setUnread([]);
      const answer = await generateSeed(session, description, search, files);
      setProposal(answer.proposed as Proposal);
      setUnread(answer.unread);
      return answer.search_summary && `The search found: ${answer.search_summary}`;
    });
  const commit = () =>
    task.run("Writing the proposal", async () => {
      const written = await commitSeed(session, proposal!);
      setProposal(undefined);
      props.onWritten();
      return `${written.nodes_written} commitment(s) written to the shared graph.`;
    });

  function change(owner: number, index: number, project?: Project) {
    const stakeholders = structuredClone(stakeholdersOf(proposal!));
    const projects = stakeholders[owner]?.projects ?? [];
    if (project) projects[index] = project;
    else projects.splice(index, 1);
    setProposal({ ...proposal!, stakeholders });
  }

  return (
    <Card
      title="Seed the organisation's graph"
      about="Describe the institution and add its documents. Velmora proposes its commitments for you to review; nothing is written until you commit."
    >
      <Form onSubmit={generate}>
        <TextArea
          label="The institution"
          value={description}
          onChange={setDescription}
          rows={4}
          required
        />
        <div class="field stack tight">
          <label for="seed-files">Documents (PDF or text)</label>
          <input
            id="seed-files"
            type="file"
            multiple
            onChange={(event) => setFiles([...(event.currentTarget.files ?? [])])}
          />
        </div>
        <Checkbox label="Also search the web" checked={search} onChange={setSearch} />
        <div>
          <Button look="primary" disabled={task.busy}>
            Propose a graph
          </Button>
        </div>
      </Form>
      <Progress task={task} />
      {unread.length > 0 && <Notice tone="caution">{unread.join(" ")}</Notice>}
      {proposal &&
        stakeholdersOf(proposal).map((stakeholder, owner) => (
          <section
            class="stack"
            aria-label={`Proposal for ${stakeholder.name ?? "the institution"}`}
          >
            <h3>{stakeholder.name}</h3>
            <ol class="stack">
              {(stakeholder.projects ?? []).map((project, index) => (
                <ProjectEditor project={project} onChange={(next) => change(owner, index, next)} />
              ))}
            </ol>
          </section>
        ))}
      {proposal && (
        <div>
          <Button look="primary" onClick={commit} disabled={task.busy}>
            Commit to the graph
          </Button>
        </div>
      )}
    </Card>
  );
}
