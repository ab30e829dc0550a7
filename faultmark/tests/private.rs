//! The support traits, called the way generated code calls them: method syntax on a field or on
//! a binding to a field, with the traits imported anonymously.

use std::error::Error;
use std::fmt;
use std::io;
use std::path::{Path, PathBuf};

#[derive(Debug)]
struct Leaf;

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("leaf")
    }
}

impl Error for Leaf {}

/// An error whose `source` is written as a generated one would be, for each kind of field.
#[derive(Debug)]
enum Chain {
    Concrete(io::Error),
    Boxed(Box<dyn Error + Send + Sync>),
    Borrowed(&'static (dyn Error + Sync)),
    Optional(Option<Leaf>),
    Generic(Wrap<Leaf>),
}

#[derive(Debug)]
struct Wrap<E>(E);

impl<E: Error + 'static> fmt::Display for Wrap<E> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "wrap")
    }
}

impl<E: Error + 'static> Error for Wrap<E> {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        use faultmark::__private::AsDynError as _;
        Some(self.0.as_dyn_error())
    }
}

impl fmt::Display for Chain {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("chain")
    }
}

impl Error for Chain {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        use faultmark::__private::AsDynError as _;
        match self {
            Chain::Concrete(source) => Some(source.as_dyn_error()),
            Chain::Boxed(source) => Some(source.as_dyn_error()),
            Chain::Borrowed(source) => Some(source.as_dyn_error()),
            Chain::Optional(source) => source.as_ref().map(|s| s.as_dyn_error()),
            Chain::Generic(source) => Some(source.as_dyn_error()),
        }
    }
}

/// A struct whose fields are reached as `self.field`, as the struct generator writes it.
#[derive(Debug)]
struct Fields {
    boxed: Box<dyn Error + Send + Sync>,
    send: Box<dyn Error + Send>,
    plain: Box<dyn Error>,
}

fn messages(mut error: Option<&(dyn Error + 'static)>) -> Vec<String> {
    let mut out = Vec::new();
    while let Some(e) = error {
        out.push(e.to_string());
        error = e.source();
    }
    out
}

#[test]
fn as_dyn_error_on_every_kind_of_source_field() {
    use faultmark::__private::AsDynError as _;
    static LEAF: Leaf = Leaf;
    let cases: Vec<(Chain, &str)> = vec![
        (Chain::Concrete(io::Error::other("disk")), "disk"),
        (Chain::Boxed("boxed".into()), "boxed"),
        (Chain::Borrowed(&LEAF), "leaf"),
        (Chain::Optional(Some(Leaf)), "leaf"),
        (Chain::Generic(Wrap(Leaf)), "wrap"),
    ];
    for (chain, first) in &cases {
        let source = chain.source().expect("a source");
        assert_eq!(source.to_string(), *first, "{chain:?}");
        // A reference to the object itself goes through the `dyn Error` impl.
        assert_eq!(source.as_dyn_error().to_string(), *first);
    }
    assert!(Chain::Optional(None).source().is_none());

    let fields = Fields {
        boxed: "b".into(),
        send: Box::new(io::Error::other("s")),
        plain: "p".into(),
    };
    let viewed: [&(dyn Error + 'static); 3] = [
        fields.boxed.as_dyn_error(),
        fields.send.as_dyn_error(),
        fields.plain.as_dyn_error(),
    ];
    let texts: Vec<String> = viewed.iter().map(|e| e.to_string()).collect();
    assert_eq!(texts, ["b", "s", "p"]);
}

#[test]
fn as_dyn_error_on_references_to_objects() {
    use faultmark::__private::AsDynError as _;
    let leaf = Leaf;
    let plain: &dyn Error = &leaf;
    let sync: &(dyn Error + Sync) = &leaf;
    let send: &(dyn Error + Send) = &leaf;
    for object in [
        plain.as_dyn_error(),
        sync.as_dyn_error(),
        send.as_dyn_error(),
    ] {
        assert_eq!(object.to_string(), "leaf");
    }
}

#[test]
fn source_chain_walks_through_generated_style_sources() {
    let inner = Chain::Generic(Wrap(Leaf));
    let outer = Chain::Boxed(Box::new(inner));
    assert_eq!(messages(Some(&outer)), ["chain", "chain", "wrap", "leaf"]);
}

/// Format arguments built as the display generator builds them: `name = name.as_display()`
/// where `name` is a binding of type `&FieldType`.
#[test]
fn as_display_on_display_and_path_fields() {
    use faultmark::__private::AsDisplay as _;
    struct Record {
        name: String,
        label: &'static str,
        count: i32,
        path: PathBuf,
        dir: &'static Path,
    }
    let record = Record {
        name: "cfg".to_owned(),
        label: "main",
        count: -3,
        path: PathBuf::from("/etc/app.toml"),
        dir: Path::new("/etc"),
    };
    let Record {
        name,
        label,
        count,
        path,
        dir,
    } = &record;
    let text = format!(
        "{name} {label} {count} {path} {dir}",
        name = name.as_display(),
        label = label.as_display(),
        count = count.as_display(),
        path = path.as_display(),
        dir = dir.as_display(),
    );
    assert_eq!(text, "cfg main -3 /etc/app.toml /etc");

    // Format specifiers reach the inner value.
    assert_eq!(format!("[{:>5}]", count.as_display()), "[   -3]");

    // An unsized path, viewed directly.
    assert_eq!(Path::new("a/b").as_display().to_string(), "a/b");
}

#[test]
fn as_display_on_generic_display_binding() {
    use faultmark::__private::AsDisplay as _;
    fn render<T: fmt::Display>(value: &T) -> String {
        format!("<{}>", value.as_display())
    }
    assert_eq!(render(&7u8), "<7>");
    assert_eq!(render(&"s"), "<s>");
    assert_eq!(render(&Leaf), "<leaf>");
}
