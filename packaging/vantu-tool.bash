# bash completion for vantu-tool                           -*- shell-script -*-
#
# The commands and their options are read from `vantu-tool --help`, so the
# completion knows every command the installed program has.

_vantu_tool_usages()
{
    vantu-tool --help 2>/dev/null | sed -n '/^commands:/,/^options:/{/^  /s/^  //p}'
}

_vantu_tool()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --dir)
            _filedir -d
            return
            ;;
        --database | --to | --from)
            return
            ;;
        --pdf)
            _filedir pdf
            return
            ;;
        --printer)
            COMPREPLY=($(compgen -W "$(lpstat -a 2>/dev/null | awk '{print $1}')" -- "$cur"))
            return
            ;;
    esac

    # The command is the first word after the global options.
    local i command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --dir | --database) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    local usages
    usages=$(_vantu_tool_usages)
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--dir --database --version --help" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(awk '{print $1}' <<<"$usages")" -- "$cur"))
        fi
        return
    fi

    local usage
    usage=$(awk -v c="$command" '$1 == c' <<<"$usages")
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(grep -o -- '--[a-z-]*' <<<"$usage" | sort -u)" -- "$cur"))
        return
    fi
    case $command in
        dump)
            COMPREPLY=($(compgen -W "Empresa AliasEmpresa Trabajadores TrabEmpre Declaracion AliasDeclaracion DeclaraTra AliasDeclaraTra Paises Categorias CausalBaja AuxDC AuxDT Trabajant DeclaraTraAnt Generados" -- "$cur"))
            ;;
        load-codes)
            if [[ $prev == load-codes ]]; then
                COMPREPLY=($(compgen -W "Paises Categorias CausalBaja" -- "$cur"))
            else
                _filedir csv
            fi
            ;;
        load-companies | load-workers)
            _filedir csv
            ;;
        verify | import)
            _filedir txt
            ;;
        *)
            _filedir
            ;;
    esac
} &&
    complete -F _vantu_tool vantu-tool

# ex: filetype=sh
